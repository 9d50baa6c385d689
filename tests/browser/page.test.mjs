// figedit's page end to end in the system's Chromium, driven by playwright-core: keys and
// the mouse as a person uses them, the canvas's pixels read back as colour numbers, the
// page's text when the editor ends or cannot start, and no pass while the page is idle.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  COLOUR_SQUARE, CYAN, DARK_GREY, GREEN, LIGHT_BLUE, MIDDLE, NO_GRAPHICS, NO_MOUSE, PARK,
  PRESS_ANY_KEY, STATUS_LINE, VGA, WHITE, bounds, canvasBox, click, context, key, keys, moveTo, open,
  oneSelectedRectangle, pagePoint, pageText, picture, settle, shifted, start, useBrowser,
  withoutPointer,
} from "./page_helpers.mjs";

useBrowser();

// ---- tests

test("the first frame: colour square, pointer square, dark grey background", async () => {
  const page = await start();
  const p = await picture(page);
  assert.equal(p.points(GREEN).length, 21 * 21);
  assert.equal(key(p.points(GREEN)), key(p.points(GREEN, COLOUR_SQUARE)));
  assert.equal(p.points(WHITE).length, 32, "the pointer square is not 9 x 9");
  assert.equal(p.count(DARK_GREY), 640 * 480 - 21 * 21 - 32);
  // The editor draws its own pointer over the picture; over the margins the page's shows.
  const cursorAt = async (x, y) => {
    await page.mouse.move(x, y);
    return page.evaluate(() => getComputedStyle(document.getElementById("screen")).cursor);
  };
  const box = await canvasBox(page);
  assert.equal(await cursorAt(box.left + 100, box.top + 100), "none");
  assert.equal(await cursorAt(box.left + box.width + 20, box.top + 100), "default",
               "no pointer over the margin");
  assert.equal(await cursorAt(box.left + box.width - 1, box.top + box.height - 1), "none");
  await page.close();
});

test("l r c e add figures in the drawing colour near the middle; L does nothing", async () => {
  const page = await start();
  await moveTo(page, ...PARK);
  let before = await picture(page);
  for (const name of ["l", "r", "c", "e"]) {
    const old = new Set(before.points(GREEN).map(([x, y]) => `${x},${y}`));
    await keys(page, name);
    const now = await picture(page);
    const added = now.points(GREEN).filter(([x, y]) => !old.has(`${x},${y}`));
    const [x1, y1, x2, y2] = bounds(added);
    assert.ok(MIDDLE[0] <= x1 && x2 <= MIDDLE[2] && MIDDLE[1] <= y1 && y2 <= MIDDLE[3],
              `${name}: the new figure spans ${x1},${y1}..${x2},${y2}`);
    before = now;
  }
  await keys(page, "Shift+L");
  assert.equal((await picture(page)).digits, before.digits, "upper-case L changed the screen");
  await page.close();
});

test("Tab selects in white and names the mode, keeps the focus; cursor keys move by 5", async () => {
  const page = await start();
  const focused = await page.evaluate(() => document.activeElement?.tagName);
  const white = await oneSelectedRectangle(page);
  const p = await picture(page);
  const [sx1, sy1, sx2, sy2] = bounds(p.points(WHITE, STATUS_LINE));
  // "ModifType - Move": 16 characters of 8 pixels from x = 10.
  assert.ok(sx1 >= 10 && sx2 < 10 + 16 * 8 && sy1 >= 450 && sy2 < 458,
            `status text spans ${sx1},${sy1}..${sx2},${sy2}`);
  assert.equal(await page.evaluate(() => document.activeElement?.tagName), focused,
               "Tab moved the focus");

  const table = [["ArrowRight", 5, 0], ["ArrowDown", 0, 5], ["Home", -5, -5], ["PageDown", 5, 5]];
  let at = white;
  for (const [name, dx, dy] of table) {
    await keys(page, name);
    const moved = withoutPointer((await picture(page)).points(WHITE, MIDDLE), PARK);
    assert.equal(key(moved), key(shifted(at, dx, dy)), `${name} did not move by ${dx},${dy}`);
    at = moved;
  }
  await page.close();
});

test("clicks deselect and pick by the outline; a drag moves by the pointer's movement", async () => {
  const page = await start();
  const white = await oneSelectedRectangle(page);
  await click(page, ...PARK);  // empty space: nothing is current, nothing selected
  let p = await picture(page);
  assert.equal(withoutPointer(p.points(WHITE, MIDDLE), PARK).length, 0, "still selected");
  const green = p.points(GREEN, MIDDLE);
  assert.equal(key(green), key(white), "the rectangle is not back in its colour");

  // The top-left corner of its outline picks it.
  const [x1, y1] = bounds(green);
  await click(page, x1, y1);
  p = await picture(page);
  assert.ok(withoutPointer(p.points(WHITE, MIDDLE), [x1, y1]).length > 0, "the click did not pick");

  await page.mouse.down();
  await moveTo(page, x1 + 40, y1 + 30, 12);
  await page.mouse.up();
  await moveTo(page, ...PARK);
  const moved = withoutPointer((await picture(page)).points(WHITE, [0, 35, 639, 445]), PARK);
  assert.equal(key(moved), key(shifted(white, 40, 30)));
  await page.close();
});

test("the right button steps the mode and opens no menu", async () => {
  const page = await start();
  await oneSelectedRectangle(page);
  const move = (await picture(page)).points(WHITE, STATUS_LINE);
  await page.evaluate(() => {
    window.menuPrevented = null;
    window.addEventListener("contextmenu", (e) => { window.menuPrevented = e.defaultPrevented; });
  });
  await click(page, ...PARK, "right");
  const size = (await picture(page)).points(WHITE, STATUS_LINE);
  assert.notEqual(key(size), key(move), "the status line still names the same mode");
  assert.equal(await page.evaluate(() => window.menuPrevented), true);
  await page.close();
});

test("the colour square steps the drawing colour that new figures get", async () => {
  const page = await start();
  await click(page, 20, 20);
  let p = await picture(page);
  assert.equal(p.points(CYAN, COLOUR_SQUARE).length, 21 * 21, "the square is not cyan");
  await moveTo(page, ...PARK);
  await keys(page, "l");
  p = await picture(page);
  assert.ok(p.points(CYAN, MIDDLE).length > 0, "the new line is not cyan");
  assert.equal(p.points(GREEN).length, 0);
  await page.close();
});

test("b changes the background and leaves the traces erased in the old one", async () => {
  const page = await start();
  await oneSelectedRectangle(page);
  await keys(page, "ArrowRight", "b");
  const p = await picture(page);
  assert.equal(p.at(600, 300), LIGHT_BLUE);
  assert.ok(p.count(LIGHT_BLUE) > 0.95 * 640 * 480);
  assert.ok(p.points(DARK_GREY, MIDDLE).length > 0, "no trace of the erased rectangle");
  await page.close();
});

test("a page resized to twice the size shows every pixel as 2 x 2 and maps the pointer back", async () => {
  const page = await start();
  assert.equal((await canvasBox(page)).width, 640);
  await page.setViewportSize({ width: 1400, height: 1000 });
  await page.waitForFunction(() => figeditPage.pictureRect().width === 1280);
  const box = await canvasBox(page);
  assert.equal(box.width, 1280);
  assert.equal(box.height, 960);
  await moveTo(page, 300, 200);
  const p = await picture(page);
  assert.equal(key(p.points(WHITE)), key(p.points(WHITE, [296, 196, 304, 204])));
  assert.equal(p.points(WHITE).length, 32);

  // What the screen shows: each row of the pointer square's top edge is two device rows,
  // each pixel two device pixels, with no blending at the edges.
  const shot = (await page.screenshot({ clip: { x: box.left, y: box.top, width: 1280, height: 960 } }))
                   .toString("base64");
  const rows = await page.evaluate(async ([png, vga]) => {
    const image = new Image();
    image.src = "data:image/png;base64," + png;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const ctx = canvas.getContext("2d");
    ctx.drawImage(image, 0, 0);
    const strip = ctx.getImageData(580, 390, 40, 6).data;
    const colours = new Map(vga.map((rgb, i) => [rgb, i]));
    const out = [];
    for (let y = 0; y < 6; y++) {
      const row = [];
      for (let x = 0; x < 40; x++) {
        const i = 4 * (y * 40 + x);
        row.push(colours.get((strip[i] << 16) | (strip[i + 1] << 8) | strip[i + 2]) ?? -1);
      }
      out.push(row);
    }
    return out;
  }, [shot, VGA]);
  for (let y = 0; y < 6; y++) {
    for (let x = 0; x < 40; x++) {
      assert.equal(rows[y][x], p.at((580 + x) >> 1, (390 + y) >> 1), `device pixel ${580 + x},${390 + y}`);
    }
  }

  await click(page, 20, 20);
  assert.equal((await picture(page)).points(CYAN, COLOUR_SQUARE).length, 21 * 21);
  await page.close();
});

test("a drag that ends outside the canvas ends there", async () => {
  const page = await start();
  const white = await oneSelectedRectangle(page);
  const [x1, y1] = bounds(white);
  await moveTo(page, x1, y1);
  await page.mouse.down();
  const box = await canvasBox(page);
  await page.mouse.move(box.left - 100, box.top + y1 + 10, { steps: 8 });  // off to the left
  await page.mouse.up();
  await settle(page);
  // Back over the canvas with the button up: the rectangle stays where the drag left it,
  // stopped at the left edge.
  await moveTo(page, ...PARK, 5);
  const after = withoutPointer((await picture(page)).points(WHITE, [0, 35, 639, 445]), PARK);
  assert.equal(key(after), key(shifted(white, -x1, 10)));
  await page.close();
});

test("a page that loses the focus in the middle of a drag lets the button go", async () => {
  const page = await start();
  const white = await oneSelectedRectangle(page);
  const [x1, y1] = bounds(white);
  await moveTo(page, x1, y1);
  await page.mouse.down();
  await moveTo(page, x1 + 10, y1, 2);
  // Another window takes the focus; the release happens there and the page never hears it.
  await page.evaluate(() => window.dispatchEvent(new FocusEvent("blur")));
  await moveTo(page, ...PARK, 5);
  const after = withoutPointer((await picture(page)).points(WHITE, [0, 35, 639, 445]), PARK);
  assert.equal(key(after), key(shifted(white, 10, 0)), "the drag went on after the focus left");
  await page.mouse.up();
  await page.close();
});

test("Esc ends the editor, the page says so and starts it again", async () => {
  const page = await start();
  await keys(page, "Escape");
  assert.match(await pageText(page), /figedit has ended/);
  assert.equal(await page.isVisible("#screen"), false);
  await page.click("#again");
  await page.waitForFunction(() => !document.getElementById("screen").hidden);
  await settle(page);
  const p = await picture(page);
  assert.equal(p.points(GREEN, COLOUR_SQUARE).length, 21 * 21);
  await page.close();
});

test("Ctrl+Break stops the editor at once", async () => {
  const page = await start();
  await keys(page, "Control+Pause");
  assert.match(await pageText(page), /Ctrl\+Break \(exit code 255\)/);
  assert.equal(await page.isVisible("#screen"), false);
  await page.close();
});

test("an idle page runs no pass; input runs them", async () => {
  const page = await start();
  const before = await page.evaluate(() => Module._figedit_passes());
  await page.waitForTimeout(1500);
  assert.equal(await page.evaluate(() => Module._figedit_passes()), before);
  await moveTo(page, ...PARK, 4);
  assert.ok((await page.evaluate(() => Module._figedit_passes())) > before);
  await page.close();
});

test("start-up failures are the page's text in place of the canvas", async () => {
  const cases = [
    ["no fine pointer and no touch screen", NO_MOUSE, 1, () => {
      const real = window.matchMedia.bind(window);
      window.matchMedia = (q) => (q.includes("pointer") ? { matches: false, media: q } : real(q));
    }],
    ["no canvas to draw on", NO_GRAPHICS, 2, () => {
      HTMLCanvasElement.prototype.getContext = () => null;
    }],
  ];
  for (const [name, message, code, sabotage] of cases) {
    const page = await context.newPage();
    await page.addInitScript(sabotage);
    await open(page);
    assert.equal(await pageText(page), `${message}\n${PRESS_ANY_KEY}\n(exit code ${code})\n`, name);
    assert.equal(await page.isVisible("#screen"), false, name);
    await page.close();
  }
});

test("on a touch screen without a mouse a tap picks and a slide drags", async () => {
  const page = await context.newPage();
  await page.addInitScript(() => {
    const real = window.matchMedia.bind(window);
    window.matchMedia = (q) => q.includes("pointer")
        ? { matches: q.includes("coarse"), media: q } : real(q);
    Object.defineProperty(navigator, "maxTouchPoints", { get: () => 5 });
  });
  await open(page);
  await settle(page);
  assert.equal(await page.isVisible("#screen"), true, "the editor did not start");
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
  const touch = async (type, x, y) => {
    const [px, py] = await pagePoint(page, x, y);
    await cdp.send("Input.dispatchTouchEvent",
                   { type, touchPoints: type === "touchEnd" ? [] : [{ x: px, y: py }] });
  };

  const tap = async (x, y) => {
    await touch("touchStart", x, y);
    await touch("touchEnd");
    await settle(page);
  };
  await tap(...PARK);  // the pointer goes where the finger was
  await keys(page, "r");
  const green = withoutPointer((await picture(page)).points(GREEN, MIDDLE), PARK);
  const [x1, y1] = bounds(green);
  await tap(...PARK);  // empty space: the new rectangle is let go
  await tap(x1, y1);  // a tap on its corner picks it
  let p = await picture(page);
  assert.ok(withoutPointer(p.points(WHITE, MIDDLE), [x1, y1]).length > 0, "the tap did not pick");

  await touch("touchStart", x1, y1);
  for (let i = 1; i <= 6; i++) await touch("touchMove", x1 + 5 * i, y1 + 4 * i);
  await touch("touchEnd");
  await settle(page);
  await tap(...PARK);  // empty space again: the rectangle shows in its colour
  p = await picture(page);
  assert.equal(key(p.points(GREEN, [0, 35, 639, 445])), key(shifted(green, 30, 24)),
               "the slide did not move the rectangle by the finger's movement");
  await page.close();
});
