// The README's picture of the page: a few figures, one selected, with the bar and the key
// and mouse list as a first visit shows them, in headless Chromium.
//
//   node tests/browser/screenshot.mjs docs/browser.png   (after web/build.sh)
import { launchChromium, servePage } from "./harness.mjs";

const out = process.argv[2] ?? "browser.png";
const server = await servePage();
const browser = await launchChromium({ width: 1100, height: 560 });
try {
  const page = await browser.context.newPage();
  await page.goto(server.url);
  await page.waitForFunction(() => {
    try {
      return Module._figedit_passes() > 0;
    } catch {
      return false;  // the program is not there yet
    }
  });
  const box = await page.evaluate(() => figeditPage.pictureRect());
  const scale = box.width / 640;
  await page.mouse.move(box.left + 470 * scale, box.top + 150 * scale);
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
