// What the page's tests share: the served page and the browser, the canvas read back as
// colour numbers, and keys and the mouse as a person uses them.
import { after, before } from "node:test";
import assert from "node:assert/strict";
import { launchChromium, servePage } from "./harness.mjs";

export { launchChromium };

// The VGA colours, as the canvas shows them.
export const GREEN = 2, CYAN = 3, RED = 4, DARK_GREY = 8, LIGHT_BLUE = 9, WHITE = 15;
export const VGA = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];
// Where new figures are placed (anchors 269..368 by 189..288, the largest arc reaching 39
// pixels to the side and 19 above), the status line, the colour square, a parking place.
export const MIDDLE = [269 - 40, 189 - 20, 368 + 40, 288 + 20];
export const STATUS_LINE = [10, 450, 210, 470];
export const COLOUR_SQUARE = [10, 10, 30, 30];
export const PARK = [560, 120];
export const NO_MOUSE = "На компьютере не обнаружена мышь";
export const NO_GRAPHICS = "Не смог войти в графический режим";
export const PRESS_ANY_KEY = "Нажмите любую клавишу";

let server;
let browser;
export let baseUrl;
export let context;

// A browser of its own, closed by its close(); the key and mouse list, shown on a first
// visit, is closed unless `help` is set, since it would cover part of the picture.
export async function launchBrowser(viewport, options, help = false) {
  const b = await launchChromium(viewport, options);
  if (!help) await b.context.addInitScript(() => localStorage.setItem("figedit.help", "closed"));
  return b;
}

// One served page and one browser for the tests of a file.
export function useBrowser(viewport, options) {
  before(async () => {
    server = await servePage();
    baseUrl = server.url;
    browser = await launchBrowser(viewport, options);
    context = browser.context;
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });
}

// ---- helpers

// A phone as the page sees one: a touch screen and no fine pointer (an init script).
export function asPhone() {
  const real = window.matchMedia.bind(window);
  window.matchMedia = (q) => q.includes("pointer") ? { matches: q.includes("coarse"), media: q }
                                                   : real(q);
  Object.defineProperty(navigator, "maxTouchPoints", { get: () => 5 });
}

export class Picture {
  constructor(digits) {
    this.digits = digits;  // one hex digit a pixel, "x" for a colour outside the palette
  }
  at(x, y) {
    const d = this.digits[y * 640 + x];
    return d === "x" ? -1 : parseInt(d, 16);
  }
  points(colour, [x1, y1, x2, y2] = [0, 0, 639, 479]) {
    const found = [];
    for (let y = y1; y <= y2; y++) {
      for (let x = x1; x <= x2; x++) if (this.at(x, y) === colour) found.push([x, y]);
    }
    return found;
  }
  count(colour) {
    let n = 0;
    for (const d of this.digits) if (d === colour.toString(16)) n++;
    return n;
  }
}

export function bounds(points) {
  assert.ok(points.length > 0, "no points");
  const xs = points.map((p) => p[0]);
  const ys = points.map((p) => p[1]);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}

// Points with the pointer square around (x, y) taken out.
export function withoutPointer(points, [x, y], reach = 5) {
  return points.filter(([px, py]) => Math.abs(px - x) > reach || Math.abs(py - y) > reach);
}

export function key(points) {
  return points.map(([x, y]) => `${x},${y}`).sort().join(" ");
}

export function shifted(points, dx, dy) {
  return points.map(([x, y]) => [x + dx, y + dy]);
}

export async function open(page, query = "") {
  await page.goto(baseUrl + query);
  await ready(page);
}

// Waits until the editor has run its first pass, or the page has said why it did not, and
// the page has looked for a kept drawing to offer (an offer in the bar can move the picture).
export async function ready(page) {
  await page.waitForFunction(() => {
    // Module's exports are there before the program is: until then a call throws.
    try {
      if (figeditPage.isEnded()) return true;
      return Module._figedit_passes() > 0 && figeditDrawing.lookedUp();
    } catch {
      return false;
    }
  });
}

export async function start(viewport) {
  const page = await context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  await open(page);
  await settle(page);
  return page;
}

// Waits until the passes stop: no input is left for the editor to read.
export async function settle(page) {
  await page.evaluate(async () => {
    const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));
    let last = -1;
    for (let i = 0; i < 500; i++) {
      await frame();
      await frame();
      const n = Module._figedit_passes();
      if (n === last) return;
      last = n;
    }
  });
}

export async function picture(page) {
  const digits = await page.evaluate((vga) => {
    const data = figeditPage.frameCanvas().getContext("2d").getImageData(0, 0, 640, 480).data;
    const colours = new Map(vga.map((rgb, i) => [rgb, i.toString(16)]));
    const out = new Array(640 * 480);
    for (let i = 0; i < out.length; i++) {
      const rgb = (data[4 * i] << 16) | (data[4 * i + 1] << 8) | data[4 * i + 2];
      out[i] = colours.get(rgb) ?? "x";
    }
    return out.join("");
  }, VGA);
  return new Picture(digits);
}

// Where the picture is on the page, in CSS pixels.
export async function canvasBox(page) {
  return page.evaluate(() => figeditPage.pictureRect());
}

// Page coordinates of the centre of a canvas pixel.
export async function pagePoint(page, x, y) {
  const box = await canvasBox(page);
  const scale = box.width / 640;
  return [box.left + (x + 0.5) * scale, box.top + (y + 0.5) * scale];
}

export async function moveTo(page, x, y, steps = 1) {
  const [px, py] = await pagePoint(page, x, y);
  await page.mouse.move(px, py, { steps });
  await settle(page);
}

export async function click(page, x, y, button = "left") {
  await moveTo(page, x, y);
  await page.mouse.down({ button });
  await page.mouse.up({ button });
  await settle(page);
}

export async function keys(page, ...names) {
  for (const name of names) await page.keyboard.press(name);
  await settle(page);
}

export async function pageText(page) {
  return page.evaluate(() => document.getElementById("lines").textContent);
}

// One rectangle, selected, with the pointer parked: its white points.
export async function oneSelectedRectangle(page) {
  await moveTo(page, ...PARK);
  await keys(page, "r", "Tab", "Tab");
  const points = withoutPointer((await picture(page)).points(WHITE, MIDDLE), PARK);
  assert.ok(points.length > 0, "the rectangle is not selected");
  return points;
}

