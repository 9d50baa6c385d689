// The page for every visitor: a finger reads the editor pixel under it and a tap near an
// outline picks it; undo and redo on a touch screen; every control a fingertip large; the
// key list on a first visit clear of the picture and the keys, the picture sharp; the
// keyboard alone reaches every button (F6, Tab, Enter, Space); axe-core finds nothing
// serious; a new build reaches a visitor behind a server that lets files be cached.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import {
  GREEN, MIDDLE, PARK, WHITE, asPhone, baseUrl, bounds, launchBrowser, picture, ready, settle,
  useBrowser, withoutPointer,
} from "./page_helpers.mjs";
import { pageDir } from "./harness.mjs";

useBrowser();


// A static server for a folder, with the headers given.
async function serve(dir, headers = {}) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml" };
  const served = [];
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://localhost").pathname.replace(/^\/$/, "/index.html");
    served.push(name);
    const file = path.join(dir, path.normalize(name));
    if (!file.startsWith(dir + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream",
                         ...headers });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, served,
           close: () => new Promise((resolve) => server.close(resolve)) };
}

async function phone(viewport = { width: 390, height: 844 }, scale = 3, help = false) {
  const b = await launchBrowser(viewport, { deviceScaleFactor: scale, hasTouch: true, isMobile: true },
                                help);
  const page = await b.context.newPage();
  await page.addInitScript(asPhone);
  return { b, page };
}

async function goto(page, url) {
  await page.goto(url);
  await ready(page);
  await settle(page);
}

// The editor pixel shown at page point (x, y): device pixel d of the picture shows editor
// column e for ceil(e * w / 640) <= d < ceil((e + 1) * w / 640).
function shownPixel(r, ratio, x, y) {
  const [px, py, w, h] = [r.left, r.top, r.width, r.height].map((v) => Math.round(v * ratio));
  const along = (d, size, n) => {
    let e = 0;
    while (Math.ceil((e + 1) * size / n) <= d) e++;
    return e;
  };
  return [along(Math.floor(x * ratio) - px, w, 640), along(Math.floor(y * ratio) - py, h, 480)];
}

// The page point at the middle of the device pixels that show editor pixel (ex, ey), and the
// left edge of those of column ex.
function shownAt(r, ratio, ex, ey) {
  const [px, py, w, h] = [r.left, r.top, r.width, r.height].map((v) => Math.round(v * ratio));
  const mid = (e, size, n) => (Math.ceil(e * size / n) + Math.ceil((e + 1) * size / n)) / 2;
  return [(px + mid(ex, w, 640)) / ratio, (py + mid(ey, h, 480)) / ratio,
          (px + Math.ceil(ex * w / 640)) / ratio];
}

test("a phone at 390 x 844 x 3: 200 taps each read the pixel under the finger; a slide moves by it", async () => {
  const { b, page } = await phone();
  try {
    await goto(page, baseUrl);
    const cdp = await b.context.newCDPSession(page);
    const r = await page.evaluate(() => figeditPage.pictureRect());
    const touch = (type, x, y) => cdp.send("Input.dispatchTouchEvent",
                                           { type, touchPoints: type === "touchEnd" ? [] : [{ x, y }] });
    let seed = 12345;
    const random = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    let wrong = 0;
    let first = null;
    for (let i = 0; i < 200; i++) {
      // Clear of the colour square and the status line, on the empty background.
      const x = r.left + (60 + random() * 520) * r.width / 640;
      const y = r.top + (60 + random() * 360) * r.height / 480;
      await touch("touchStart", x, y);
      await touch("touchEnd");
      await settle(page);
      const white = bounds((await picture(page)).points(WHITE, [0, 35, 639, 445]));
      const got = [(white[0] + white[2]) / 2, (white[1] + white[3]) / 2];
      const want = shownPixel(r, 3, x, y);
      if (got[0] !== want[0] || got[1] !== want[1]) {
        wrong++;
        first ??= `${x},${y}: read ${got}, shown ${want}`;
      }
    }
    assert.equal(wrong, 0, `${wrong} of 200 taps read another pixel; the first ${first}`);

    // A rectangle slid by 32, 20 editor pixels moves by 32, 20.
    await page.tap('#pad button[data-key="r"]');
    await settle(page);
    const toPage = (ex, ey) => shownAt(r, 3, ex, ey).slice(0, 2);
    const green = (await picture(page)).points(GREEN, MIDDLE);
    const [x1, y1, x2, y2] = bounds(green);
    await touch("touchStart", ...toPage(x1, (y1 + y2) >> 1));
    for (let i = 1; i <= 8; i++) await touch("touchMove", ...toPage(x1 + 4 * i, ((y1 + y2) >> 1) + Math.round(2.5 * i)));
    await touch("touchEnd");
    await settle(page);
    await touch("touchStart", ...toPage(...PARK));
    await touch("touchEnd");
    await settle(page);
    const moved = bounds(withoutPointer((await picture(page)).points(GREEN, [0, 35, 639, 445]), PARK));
    assert.deepEqual(moved, [x1 + 32, y1 + 20, x2 + 32, y2 + 20]);
  } finally {
    await b.close();
  }
});

test("a tap within a finger's reach of an outline picks it, one just beyond does not", async () => {
  for (const [viewport, scale] of [[{ width: 390, height: 844 }, 3], [{ width: 844, height: 390 }, 3]]) {
    const { b, page } = await phone(viewport, scale);
    try {
      await goto(page, baseUrl);
      const cdp = await b.context.newCDPSession(page);
      const r = await page.evaluate(() => figeditPage.pictureRect());
      const tap = async (x, y) => {
        await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
        await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        await settle(page);
      };
      const scaleX = r.width / 640;
      const park = () => tap(r.left + (PARK[0] + 0.5) * scaleX, r.top + (PARK[1] + 0.5) * scaleX);
      await park();
      await page.tap('#pad button[data-key="r"]');
      await settle(page);
      await park();  // empty space: nothing current
      const green = (await picture(page)).points(GREEN, MIDDLE);
      const [x1, y1, , y2] = bounds(green);
      // A finger's reach: 12 CSS pixels, here in editor pixels. Taps left of the left edge,
      // at the middle of its height, on the pixel as far as that reaches, and on the next.
      const mid = (y1 + y2) >> 1;
      const reach = Math.floor(12 * 640 / r.width);
      for (const [off, picks] of [[reach + 1, false], [reach, true]]) {
        await tap(...shownAt(r, scale, x1 - off, mid).slice(0, 2));
        const p = await picture(page);
        const picked = withoutPointer(p.points(WHITE, MIDDLE), [x1 - off, mid]).length > 0;
        assert.equal(picked, picks, `${viewport.width}: a tap ${off} pixels off ${picks ? "did not pick" : "picked"}`);
        await park();
        await park();
      }
    } finally {
      await b.close();
    }
  }
});

test("a touch screen has Undo and Redo; every control is at least 44 x 44", async () => {
  const { b, page } = await phone();
  try {
    await goto(page, baseUrl);
    const empty = (await picture(page)).digits;
    await page.tap('#pad button[data-key="c"]');
    await settle(page);
    const drawn = (await picture(page)).digits;
    assert.notEqual(drawn, empty);
    await page.tap('#pad button:has-text("Undo")');
    await settle(page);
    assert.equal((await picture(page)).digits, empty, "Undo did not take the circle back");
    await page.tap('#pad button:has-text("Redo")');
    await settle(page);
    assert.equal((await picture(page)).digits, drawn, "Redo did not bring it back");

    const small = await page.evaluate(() => [...document.querySelectorAll("button")]
        .filter((el) => el.getClientRects().length > 0)
        .map((el) => [el.textContent.trim() || el.getAttribute("aria-label"), el.getBoundingClientRect()])
        .filter(([, r]) => r.width < 44 || r.height < 44)
        .map(([name, r]) => `${name} ${r.width}x${r.height}`));
    assert.deepEqual(small, []);
  } finally {
    await b.close();
  }
});

test("the key list on a first visit covers neither the picture nor the keys; the picture stays sharp", async () => {
  const cases = [["1024 x 768", { width: 1024, height: 768 }, 1, false],
                 ["768 x 1024 x 2", { width: 768, height: 1024 }, 2, true],
                 ["390 x 844 x 3", { width: 390, height: 844 }, 3, true],
                 ["1000 x 700", { width: 1000, height: 700 }, 1, false]];
  const shots = process.env.FIGEDIT_SHOTS;
  for (const [name, viewport, scale, touch] of cases) {
    const b = await launchBrowser(viewport, { deviceScaleFactor: scale, hasTouch: touch, isMobile: touch }, true);
    try {
      const page = await b.context.newPage();
      if (touch) await page.addInitScript(asPhone);
      await goto(page, baseUrl);
      const got = await page.evaluate(() => {
        const box = (id) => {
          const el = document.getElementById(id);
          if (el.hidden) return null;
          const r = el.getBoundingClientRect();
          return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
        };
        const p = figeditPage.pictureRect();
        return { help: box("help"), pad: box("pad"), notice: document.getElementById("notice").textContent,
                 picture: { left: p.left, top: p.top, right: p.left + p.width, bottom: p.top + p.height } };
      });
      if (shots) await page.screenshot({ path: path.join(shots, `first-visit-${viewport.width}x${viewport.height}x${scale}.png`) });
      const apart = (a, c) => a.right <= c.left + 1e-6 || c.right <= a.left + 1e-6 ||
                              a.bottom <= c.top + 1e-6 || c.bottom <= a.top + 1e-6;
      assert.ok(got.help !== null || /Help/.test(got.notice), `${name}: neither the list nor where it is`);
      if (got.help) {
        assert.ok(apart(got.help, got.picture), `${name}: the list covers the picture ${JSON.stringify(got)}`);
        if (got.pad) assert.ok(apart(got.help, got.pad), `${name}: the list covers the keys`);
      }
      const width = (got.picture.right - got.picture.left) * scale;
      assert.ok(width >= 640, `${name}: the picture is made smaller than its pixels (${width})`);
      if (scale < 2) assert.equal(width % 640, 0, `${name}: the picture is not a whole multiple`);
    } finally {
      await b.close();
    }
  }
});

test("the keyboard alone: F6 to the bar and back, Tab to every button, Enter and Space press them", async () => {
  const b = await launchBrowser({ width: 1100, height: 700 });
  try {
    const page = await b.context.newPage();
    await goto(page, baseUrl);
    const focused = () => page.evaluate(() => document.activeElement.id || document.activeElement.tagName);
    // The picture keeps every key, Tab included.
    assert.equal(await focused(), "screen");
    const before = (await picture(page)).digits;
    await page.keyboard.press("l");
    await page.keyboard.press("Tab");
    await settle(page);
    assert.equal(await focused(), "screen", "Tab left the picture");
    assert.notEqual((await picture(page)).digits, before);

    await page.keyboard.press("F6");
    assert.equal(await focused(), "help-button", "F6 did not go to the bar");
    const reached = [];
    for (let i = 0; i < 12; i++) {
      reached.push(await focused());
      await page.keyboard.press("Tab");
    }
    const bar = await page.$$eval("#bar button", (all) => all.filter((el) => el.getClientRects().length > 0)
                                                              .map((el) => el.id));
    for (const id of bar) assert.ok(reached.includes(id), `Tab never reached ${id}: ${reached}`);

    // Keys on a focused button are the page's: Space presses Help, Enter presses it again.
    await page.focus("#help-button");
    const drawn = (await picture(page)).digits;
    await page.keyboard.press("Space");
    assert.equal(await page.isVisible("#help"), true, "Space did not press Help");
    await page.keyboard.press("Enter");
    assert.equal(await page.isVisible("#help"), false, "Enter did not press Help");
    await page.keyboard.press("b");
    await settle(page);
    assert.equal((await picture(page)).digits, drawn, "a key on a button reached the editor");
    // Enter on Drawings opens the list, whose Close has the focus.
    await page.focus("#drawings-button");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => document.activeElement.id === "drawings-close");
    await page.keyboard.press("Enter");
    assert.equal(await page.isVisible("#drawings"), false);
    // F6 back to the picture, where keys are the editor's again.
    await page.focus("#png");
    await page.keyboard.press("F6");
    assert.equal(await focused(), "screen", "F6 did not go back to the picture");
    await page.keyboard.press("b");
    await settle(page);
    assert.notEqual((await picture(page)).digits, drawn, "the picture did not get the key");
    assert.ok(await page.$eval("#screen", (c) => c.getAttribute("aria-label").length > 0));
    assert.match(await page.content(), /<noscript>/);
  } finally {
    await b.close();
  }
});

test("axe-core finds nothing serious or critical, with the list, the drawings and the keys shown", async () => {
  const require = createRequire(import.meta.url);
  const axe = require.resolve("axe-core/axe.min.js");
  for (const touch of [false, true]) {
    const b = await launchBrowser({ width: 1024, height: 768 }, { hasTouch: touch, isMobile: touch }, true);
    try {
      const page = await b.context.newPage();
      if (touch) await page.addInitScript(asPhone);
      await goto(page, baseUrl);
      const states = [["first visit", async () => {}],
                      ["drawings", async () => {
                        await page.keyboard.press("l");
                        await page.evaluate(() => figeditDrawing.saveNow());
                        await page.click("#drawings-button");
                        await page.waitForSelector("#drawings-list li");
                      }]];
      for (const [name, make] of states) {
        await make();
        await page.addScriptTag({ path: axe });
        const found = await page.evaluate(async () => {
          const result = await window.axe.run(document);
          return result.violations.filter((v) => v.impact === "serious" || v.impact === "critical")
                                  .map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
        });
        assert.deepEqual(found, [], `${touch ? "touch" : "mouse"}, ${name}`);
      }
    } finally {
      await b.close();
    }
  }
});

test("behind a server that lets files be cached for an hour, a new build reaches the visitor", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "figedit-build-"));
  fs.cpSync(pageDir, dir, { recursive: true });
  const server = await serve(dir, { "Cache-Control": "max-age=3600" });
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await goto(page, server.url);
    await page.evaluate(() => navigator.serviceWorker.ready);
    // A first visit fetches the page itself twice at most: its load and the offline copy.
    assert.ok(server.served.filter((n) => n === "/index.html").length <= 2, server.served.join(" "));
    await page.reload();
    await ready(page);
    // A new build: another page.js, and so another version of the service worker.
    fs.appendFileSync(path.join(dir, "page.js"), "\nvar figeditNewBuild = 2;\n");
    const sw = fs.readFileSync(path.join(dir, "sw.js"), "utf8");
    fs.writeFileSync(path.join(dir, "sw.js"), sw.replace(/const CACHE = "figedit-[^"]+"/, 'const CACHE = "figedit-next"'));
    await page.reload();
    await ready(page);
    await page.waitForFunction(() => !document.getElementById("update").hidden, null, { timeout: 15000 });
    assert.match(await page.textContent("#update"), /new version/);
    await Promise.all([page.waitForNavigation(), page.click("#update-reload")]);
    await ready(page);
    assert.equal(await page.evaluate(() => typeof figeditNewBuild), "number", "the reload still shows the old build");
    // Offline, the new build is what the cache holds.
    await b.context.setOffline(true);
    await page.reload();
    await ready(page);
    assert.equal(await page.evaluate(() => typeof figeditNewBuild), "number", "the cache holds the old build");
  } finally {
    await b.close();
    await server.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
