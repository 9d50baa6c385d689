// The README's picture of the page: a few figures, one selected, in headless Chromium.
//
//   node tests/browser/screenshot.mjs docs/browser.png   (after web/build.sh)
import { launchChromium, servePage } from "./harness.mjs";

const out = process.argv[2] ?? "browser.png";
const server = await servePage();
const browser = await launchChromium({ width: 800, height: 560 });
try {
  const page = await browser.context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => typeof Module !== "undefined" && Module._figedit_passes &&
                                   Module._figedit_passes() > 0);
  const box = await page.evaluate(() => figeditPage.pictureRect());
  await page.mouse.move(box.left + 470, box.top + 150);
  for (const key of ["l", "r", "c", "e", "b", "r", "Tab", "Tab", "Tab"]) {
    await page.keyboard.press(key);
    await page.waitForTimeout(50);
  }
  await page.waitForTimeout(200);
  await page.screenshot({ path: out });
  console.log(`wrote ${out}`);
} finally {
  await browser.close();
  await server.close();
}
