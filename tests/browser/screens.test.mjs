// The page on any screen: the whole picture in view at any size and device pixel ratio, each
// editor pixel a whole block of device pixels, the pointer mapped exactly (a pick at the
// edge of the tolerance), and keys on the screen for a touch screen.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  GREEN, MIDDLE, PARK, WHITE, asPhone, bounds, launchBrowser, open, picture, settle, useBrowser,
  withoutPointer,
} from "./page_helpers.mjs";

useBrowser();


// Device pixels of the shown picture that differ from the editor's pixel under them: each
// device pixel (dx, dy) of the picture shows editor pixel (dx * 640 / w, dy * 480 / h).
async function unevenPixels(page) {
  const png = (await page.screenshot()).toString("base64");
  return page.evaluate(async (png) => {
    const image = new Image();
    image.src = "data:image/png;base64," + png;
    await image.decode();
    const shot = new OffscreenCanvas(image.width, image.height).getContext("2d");
    shot.drawImage(image, 0, 0);
    const ratio = window.devicePixelRatio;
    const r = figeditPage.pictureRect();
    const [x0, y0, w, h] = [r.left, r.top, r.width, r.height].map((v) => Math.round(v * ratio));
    const got = shot.getImageData(x0, y0, w, h).data;
    const want = figeditPage.frameCanvas().getContext("2d").getImageData(0, 0, 640, 480).data;
    let bad = 0;
    let first = null;
    for (let y = 0; y < h; y++) {
      const ey = Math.floor(y * 480 / h);
      for (let x = 0; x < w; x++) {
        const i = 4 * (y * w + x);
        const j = 4 * (ey * 640 + Math.floor(x * 640 / w));
        if (got[i] !== want[j] || got[i + 1] !== want[j + 1] || got[i + 2] !== want[j + 2]) {
          bad++;
          first ??= [x, y];
        }
      }
    }
    return { bad, first, size: [w, h] };
  }, png);
}

const cases = [
  { name: "480 x 360", viewport: { width: 480, height: 360 }, scale: 1 },
  { name: "a phone, 390 x 844 at 3", viewport: { width: 390, height: 844 }, scale: 3, phone: true },
  { name: "a phone on its side, 844 x 390 at 3", viewport: { width: 844, height: 390 }, scale: 3, phone: true },
  { name: "device scale 1.1", viewport: { width: 900, height: 640 }, scale: 1.1 },
  { name: "device scale 1.5", viewport: { width: 900, height: 640 }, scale: 1.5 },
  { name: "device scale 1.75", viewport: { width: 900, height: 640 }, scale: 1.75 },
];

for (const c of cases) {
  test(`${c.name}: the whole picture in view, whole device pixels, a pick at the tolerance's edge`, async () => {
    const b = await launchBrowser(c.viewport, {
      deviceScaleFactor: c.scale, hasTouch: !!c.phone, isMobile: !!c.phone,
    });
    try {
      const page = await b.context.newPage();
      if (c.phone) await page.addInitScript(asPhone);
      await open(page);
      await settle(page);
      const r = await page.evaluate(() => figeditPage.pictureRect());
      const layout = await page.evaluate(() => {
        const pad = document.getElementById("pad");
        const p = pad.hidden ? null : pad.getBoundingClientRect();
        return { bar: document.getElementById("bar").getBoundingClientRect().bottom,
                 pad: p && { left: p.left, top: p.top, right: p.right, bottom: p.bottom } };
      });
      // The part of the page the bar and the keys leave free: the keys are under the
      // picture, or beside it on a phone on its side.
      const padBeside = layout.pad && layout.pad.left > 0;
      const free = {
        top: layout.bar,
        bottom: layout.pad && !padBeside ? layout.pad.top : c.viewport.height,
        right: padBeside ? layout.pad.left : c.viewport.width,
      };
      const eps = 1e-9;
      assert.ok(r.left >= 0 && r.left + r.width <= free.right + eps, `x: ${JSON.stringify(r)} ${JSON.stringify(free)}`);
      assert.ok(r.top >= free.top && r.top + r.height <= free.bottom + eps,
                `y: ${JSON.stringify(r)} ${JSON.stringify(free)}`);
      assert.equal(layout.pad !== null, !!c.phone, "the keys on the screen show only on a touch screen");
      if (c.phone) {
        assert.ok(r.width >= 0.95 * free.right || r.height >= 0.95 * (free.bottom - free.top),
                  `the picture does not fill the free part: ${JSON.stringify(r)} ${JSON.stringify(free)}`);
      }

      // A tap or a click, at integer page coordinates as the events give them.
      const cdp = c.phone ? await b.context.newCDPSession(page) : null;
      const press = async (x, y) => {
        if (cdp) {
          await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: [{ x, y }] });
          await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
        } else {
          await page.mouse.move(x, y);
          await page.mouse.down();
          await page.mouse.up();
        }
        await settle(page);
      };
      const toPage = (ex, ey) => [Math.round(r.left + (ex + 0.5) * r.width / 640),
                                  Math.round(r.top + (ey + 0.5) * r.height / 480)];
      const toEditor = (px) => Math.floor((px - r.left) * 640 / r.width);

      await press(...toPage(...PARK));
      if (c.phone) {
        await page.tap('#pad button[data-key="r"]');
        await settle(page);
      } else {
        await page.keyboard.press("r");
        await settle(page);
      }
      await press(...toPage(...PARK));  // empty space: nothing current
      const green = (await picture(page)).points(GREEN, MIDDLE);
      const [x1, y1, , y2] = bounds(green);
      const py = toPage(x1, (y1 + y2) >> 1)[1];
      // The first page column that the editor reads within 5 pixels of the left edge, and
      // the one before it, at 6 or more.
      let hit = toPage(x1 - 5, 0)[0];
      while (toEditor(hit - 1) >= x1 - 5) hit--;
      while (toEditor(hit) < x1 - 5) hit++;
      const miss = hit - 1;

      let p;
      if (!c.phone) {
        // On a touch screen a tap this near is moved onto the outline (see reach.test.mjs).
        await press(miss, py);
        p = await picture(page);
        const pointer = bounds(p.points(WHITE, [0, 35, 639, 445]));
        assert.equal((pointer[0] + pointer[2]) / 2, toEditor(miss), "the pointer is not where it was put");
        assert.ok(x1 - toEditor(miss) >= 6);
        assert.equal(p.points(GREEN, MIDDLE).length, green.length, "a press 6 pixels off picked");
      }

      await press(hit, py);
      p = await picture(page);
      assert.ok(withoutPointer(p.points(WHITE, MIDDLE), [toEditor(hit), (y1 + y2) >> 1]).length > 0,
                `a press ${x1 - toEditor(hit)} pixels off did not pick`);

      if (r.width * c.scale >= 640) {
        const uneven = await unevenPixels(page);
        assert.equal(uneven.bad, 0, `device pixels unlike their editor pixel, the first at ${uneven.first} of ${uneven.size}`);
      }
      await page.close();
    } finally {
      await b.close();
    }
  });
}
