// The page's input in the order it came and at the rate it comes: a key pressed right after a
// click acts after the click, and a burst of keys is worked off at once, not a key a frame.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  CYAN, LIGHT_BLUE, MIDDLE, PARK, RED, bounds, click, keys, moveTo, pagePoint, picture, settle,
  start, useBrowser, withoutPointer,
} from "./page_helpers.mjs";

useBrowser();

test("a click and a Del in the same instant: the Del deletes the figure just clicked", async () => {
  const page = await start();
  await click(page, 20, 20);  // drawing colour 3
  await moveTo(page, ...PARK);
  // A cyan rectangle moved well to the left of where the circle will be.
  await keys(page, "r", ...Array(30).fill("ArrowLeft"));
  await click(page, ...PARK);  // nothing current
  await click(page, 20, 20);  // drawing colour 4
  await moveTo(page, ...PARK);
  await keys(page, "c");  // a red circle, current
  let p = await picture(page);
  const rectangle = p.points(CYAN, [0, 35, 639, 445]);
  const [x1, y1] = bounds(rectangle);
  assert.ok(p.points(RED, MIDDLE).length > 0, "no red circle");

  // Press, release and Del, all before the next frame.
  const [px, py] = await pagePoint(page, x1, y1);
  await page.evaluate(([x, y]) => {
    const canvas = document.getElementById("screen");
    const mouse = (type, target) => target.dispatchEvent(new MouseEvent(type, {
      clientX: x, clientY: y, button: 0, buttons: type === "mousedown" ? 1 : 0, bubbles: true,
    }));
    mouse("mousemove", canvas);
    mouse("mousedown", canvas);
    mouse("mouseup", canvas);
    window.dispatchEvent(new KeyboardEvent("keydown", { key: "Delete", code: "Delete", bubbles: true }));
  }, [px, py]);
  await settle(page);
  await moveTo(page, ...PARK);
  p = await picture(page);
  assert.equal(withoutPointer(p.points(CYAN, [0, 35, 639, 445]), PARK).length, 0,
               "the clicked rectangle is still there");
  assert.ok(p.points(RED, MIDDLE).length > 0, "the circle current before the click was deleted");
  await page.close();
});

test("2 001 keys typed in a burst are all acted on within a second of the last", async () => {
  const page = await start();
  await moveTo(page, ...PARK);
  const elapsed = await page.evaluate(async () => {
    const press = () => window.dispatchEvent(
        new KeyboardEvent("keydown", { key: "b", code: "KeyB", bubbles: true }));
    // 2 001 presses of b over about 200 ms, as a fast typist or a held key in bursts.
    for (let i = 0; i < 2001; i++) {
      press();
      if (i % 100 === 99) await new Promise((resolve) => setTimeout(resolve, 10));
    }
    const last = performance.now();
    const ctx = figeditPage.frameCanvas().getContext("2d");
    // The background goes 8, 9, ... 15, 0, ...: after 2 001 presses it is 9, light blue.
    while (performance.now() - last < 5000) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const [r, g, b] = ctx.getImageData(600, 300, 1, 1).data;
      if (r === 0x55 && g === 0x55 && b === 0xff && Module._figedit_passes() > 2001) break;
    }
    return performance.now() - last;
  });
  await settle(page);
  const p = await picture(page);
  assert.equal(p.at(600, 300), LIGHT_BLUE, "not every key was acted on");
  assert.ok(elapsed < 1000, `the last key was acted on ${Math.round(elapsed)} ms after it came`);
  await page.close();
});
