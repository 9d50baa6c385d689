// The page's own controls: the key and mouse list (shown on a first visit, remembered as
// closed, F1, Esc), and full screen; none of them writes into the editor's picture.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  PARK, baseUrl, context, keys, launchBrowser, moveTo, open, picture, settle, start, useBrowser,
} from "./page_helpers.mjs";

useBrowser();

test("the key and mouse list: shown on a first visit, closed and remembered, F1 and Esc", async () => {
  const b = await launchBrowser({ width: 1000, height: 700 }, {}, true);
  try {
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    assert.equal(await page.isVisible("#help"), true, "not shown on the first visit");
    const text = await page.textContent("#help");
    for (const name of ["l r c e", "Tab", "Space", "Del", "Home End PgUp PgDn", "b", "Esc",
                        "left drag", "right click", "colour square"]) {
      assert.ok(text.includes(name), `the list does not name ${name}`);
    }
    // The picture beside it, whole.
    const r = await page.evaluate(() => figeditPage.pictureRect());
    const panel = await page.evaluate(() => document.getElementById("help").getBoundingClientRect().left);
    assert.ok(r.left + r.width <= panel, "the list covers the picture");

    const before = (await picture(page)).digits;
    await page.click("#help-close");
    assert.equal(await page.isVisible("#help"), false);
    assert.equal((await picture(page)).digits, before, "the list changed the editor's picture");

    // Remembered as closed.
    await page.reload();
    await open(page);
    assert.equal(await page.isVisible("#help"), false, "shown again after it was closed");

    // F1 opens it, Esc closes it and does not reach the editor; the button opens it too.
    await keys(page, "F1");
    assert.equal(await page.isVisible("#help"), true, "F1 did not open it");
    await keys(page, "Escape");
    assert.equal(await page.isVisible("#help"), false, "Esc did not close it");
    assert.equal(await page.isVisible("#screen"), true, "Esc reached the editor");
    await page.click("#help-button");
    assert.equal(await page.isVisible("#help"), true, "the button did not open it");
    await page.reload();
    await open(page);
    assert.equal(await page.isVisible("#help"), true, "opened with the button, not remembered");
    await page.close();
  } finally {
    await b.close();
  }
});

test("full screen: the button puts the canvas in full screen, the picture fitted to it", async () => {
  const page = await start();
  await moveTo(page, ...PARK);
  await keys(page, "r");
  const before = (await picture(page)).digits;
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById("screen"));
  await settle(page);
  const r = await page.evaluate(() => figeditPage.pictureRect());
  const screen = await page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
  assert.ok(r.top >= 0 && r.top + r.height <= screen.h && r.left + r.width <= screen.w,
            `${JSON.stringify(r)} in ${JSON.stringify(screen)}`);
  // Keys and the pointer still work, mapped to the new place.
  await moveTo(page, ...PARK);
  await keys(page, "b");
  assert.equal((await picture(page)).at(600, 300), 9);
  await page.evaluate(() => document.exitFullscreen());
  await page.waitForFunction(() => document.fullscreenElement === null);
  await keys(page, "b", "b", "b", "b", "b", "b", "b", "b", "b", "b", "b", "b", "b", "b", "b");
  assert.equal((await picture(page)).digits, before, "full screen changed the editor's picture");
  await page.close();
});
