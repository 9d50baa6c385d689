// The page's memory: it grows with the drawing, and where the browser gives no more the
// editor refuses the figure as the window does, the page says so and goes on.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  DARK_GREY, LIGHT_BLUE, PARK, context, keys, moveTo, open, picture, settle, start, useBrowser,
} from "./page_helpers.mjs";

useBrowser();

test("100 000 figures: memory grows past the first 16 MB and the editor goes on", async () => {
  const page = await start();
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  await moveTo(page, ...PARK);
  const added = await page.evaluate(() => Module._figedit_add_figures(2, 100000));
  assert.equal(added, 100000);
  await settle(page);
  // One more by its key, and a key that redraws everything, each within a few seconds.
  const t0 = Date.now();
  await keys(page, "l", "b");
  assert.ok(Date.now() - t0 < 5000, `the keys took ${Date.now() - t0} ms`);
  assert.equal((await picture(page)).at(600, 300), LIGHT_BLUE);
  assert.equal(await page.isVisible("#notice"), false);
  assert.deepEqual(errors, []);
  await page.close();
});

test("where the browser gives no more memory, the add is refused, the page says so, the editor goes on", async () => {
  const page = await context.newPage();
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  // A browser that lets the memory grow to 24 MB and no further.
  await page.addInitScript(() => {
    const grow = WebAssembly.Memory.prototype.grow;
    WebAssembly.Memory.prototype.grow = function (pages) {
      if (this.buffer.byteLength + pages * 65536 > 24 << 20) throw new RangeError("no more memory");
      return grow.call(this, pages);
    };
  });
  await open(page);
  await settle(page);
  await moveTo(page, ...PARK);
  const added = await page.evaluate(() => Module._figedit_add_figures(2, 1000000));
  assert.ok(added > 60000 && added < 1000000, `${added} figures added`);
  // What the redraw's index let go when it gave up fills up too.
  while (await page.evaluate(() => Module._figedit_add_figures(2, 1000000)) > 0) {}
  await settle(page);
  await page.evaluate(() => { document.getElementById("notice").hidden = true; });
  // The keys go on working; l is refused again, and said again.
  await keys(page, "l");
  assert.equal(await page.isVisible("#notice"), true, "the refused figure was not said");
  assert.match(await page.textContent("#notice"), /Out of memory/);
  await keys(page, "b");
  assert.equal((await picture(page)).at(600, 300), LIGHT_BLUE);
  await keys(page, "Delete", "Tab", "b");
  assert.equal((await picture(page)).at(600, 300), 10);
  assert.deepEqual(errors, []);
  await page.close();
});
