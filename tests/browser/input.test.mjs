// The page's input in the order it came and at the rate it comes: a key pressed right after a
// click acts after the click, and a burst of keys is worked off at once, not a key a frame.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  CYAN, LIGHT_BLUE, MIDDLE, PARK, RED, bounds, click, context, keys, moveTo, open, pagePoint,
  picture, settle, start, useBrowser, withoutPointer,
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

// Undo and redo in a burst with the keys and clicks around them, all before the next frame:
// each leaves the picture a session that typed the history meant leaves (?seed fixes where
// figures go).
test("undo and redo in a burst take their turn among the keys and clicks around them", async () => {
  const burst = async (page, events) => {
    const [px, py] = await pagePoint(page, 600, 400);
    await page.evaluate(([events, x, y]) => {
      const canvas = document.getElementById("screen");
      const codes = { l: "KeyL", r: "KeyR", c: "KeyC", e: "KeyE", z: "KeyZ", y: "KeyY" };
      for (const e of events) {
        if (e === "down" || e === "up") {
          canvas.dispatchEvent(new MouseEvent(e === "down" ? "mousedown" : "mouseup", {
            clientX: x, clientY: y, button: 0, buttons: e === "down" ? 1 : 0, bubbles: true,
          }));
        } else if (e === "ArrowRight") {
          window.dispatchEvent(new KeyboardEvent("keydown", { key: e, code: e, bubbles: true }));
        } else {
          const ctrl = e.startsWith("ctrl+");
          const k = ctrl ? e.slice(5) : e;
          window.dispatchEvent(new KeyboardEvent("keydown", {
            key: k, code: codes[k], ctrlKey: ctrl, bubbles: true, cancelable: true,
          }));
        }
      }
    }, [events, px, py]);
    await settle(page);
  };
  const cases = [
    ["Ctrl+Z e", ["ctrl+z", "e"], ["l", "r", "e"]],
    ["Ctrl+Z Ctrl+Z e", ["ctrl+z", "ctrl+z", "e"], ["l", "e"]],
    ["e Right Ctrl+Z", ["e", "ArrowRight", "ctrl+z"], ["l", "r", "c", "e"]],
    ["c r Ctrl+Z", ["c", "r", "ctrl+z"], ["l", "r", "c", "c"]],
  ];
  for (const [name, events, meant] of cases) {
    const page = await context.newPage();
    await open(page, "?seed=77");
    await settle(page);
    await moveTo(page, ...PARK);
    await keys(page, "l", "r", "c");
    await settle(page);
    await burst(page, events);
    const got = await picture(page);
    const other = await context.newPage();
    await open(other, "?seed=77");
    await settle(other);
    await moveTo(other, ...PARK);
    for (const k of meant) {
      await keys(other, k);
      await settle(other);
    }
    const want = await picture(other);
    assert.ok(got.digits === want.digits, `${name}: the burst differs from ${meant.join(" ")}`);
    await page.close();
    await other.close();
  }
});
