// The page installed and offline: a manifest and a service worker, so after one visit it
// opens without a network; a missing or broken figedit.wasm is said, not loaded forever.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  COLOUR_SQUARE, GREEN, baseUrl, launchBrowser, open, picture, settle, useBrowser,
} from "./page_helpers.mjs";

useBrowser();

test("after one visit the page opens and works offline; it has a manifest to install it by", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    const manifest = await page.evaluate(async () => {
      const link = document.querySelector('link[rel="manifest"]');
      return (await fetch(link.href)).json();
    });
    assert.equal(manifest.name, "figedit");
    assert.ok(manifest.icons.length > 0 && manifest.start_url && manifest.display);
    // PNG icons at 192 and 512 for the install, and one for iOS's home screen: each decodes at
    // its size.
    const icons = manifest.icons.filter((i) => i.type === "image/png").map((i) => [i.src, i.sizes]);
    const touchIcon = await page.getAttribute('link[rel="apple-touch-icon"]', "href");
    icons.push([touchIcon, "180x180"]);
    assert.deepEqual(icons.map(([, s]) => s), ["192x192", "512x512", "180x180"]);
    for (const [src, sizes] of icons) {
      const got = await page.evaluate(async (s) => {
        const image = new Image();
        image.src = s;
        await image.decode();
        return `${image.naturalWidth}x${image.naturalHeight}`;
      }, src);
      assert.equal(got, sizes, src);
    }

    await b.context.setOffline(true);
    await page.reload();
    await open(page);
    await settle(page);
    assert.equal((await picture(page)).points(GREEN, COLOUR_SQUARE).length, 21 * 21);
    await page.keyboard.press("b");
    await settle(page);
    assert.equal((await picture(page)).at(600, 300), 9, "the editor does not run offline");
    // A query (a seed) is the same page.
    await page.goto(baseUrl + "?seed=5");
    await open(page);
    assert.equal(await page.isVisible("#screen"), true);
    await page.close();
  } finally {
    await b.close();
  }
});

test("a missing or broken figedit.wasm is said on the page", async () => {
  const b = await launchBrowser(undefined, { serviceWorkers: "block" });
  try {
    const cases = [
      ["missing", (route) => route.fulfill({ status: 404, body: "not found" })],
      ["broken", (route) => route.fulfill({ status: 200, contentType: "application/wasm",
                                           body: Buffer.from("\0asm\x01\0\0\0garbage") })],
    ];
    for (const [name, answer] of cases) {
      const page = await b.context.newPage();
      await page.route("**/figedit.wasm", answer);
      await page.goto(baseUrl);
      await page.waitForFunction(() => figeditPage.isEnded(), null, { timeout: 10000 });
      assert.match(await page.textContent("#lines"), /figedit could not be loaded: figedit\.wasm is missing or broken/, name);
      assert.equal(await page.isVisible("#screen"), false, name);
      await page.close();
    }
  } finally {
    await b.close();
  }
});
