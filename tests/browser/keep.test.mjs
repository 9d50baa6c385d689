// Keeping and sharing a drawing: kept in the browser's storage as it changes and continued
// after a reload or Esc, undo and redo, the recording and the PNG downloaded and opened
// again (the picker and a drop), a link that holds the drawing, and ?seed=N: the page's
// picture equals the program's own replay of the page's recording, pixel for pixel.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page FIGEDIT_PROGRAM=build/figedit node --test tests/browser/
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { fileURLToPath } from "node:url";
import {
  PARK, WHITE, baseUrl, click, keys, launchBrowser, moveTo, open, picture, ready, settle,
  useBrowser,
} from "./page_helpers.mjs";

useBrowser();

const here = path.dirname(fileURLToPath(import.meta.url));
const program = path.resolve(process.env.FIGEDIT_PROGRAM ?? path.join(here, "../../build/figedit"));

// A few figures, one moved, a colour and a background changed, one selected.
async function draw(page) {
  await moveTo(page, ...PARK);
  await keys(page, "r", "ArrowRight", "ArrowRight", "c", "e", "Space", "ArrowDown");
  await click(page, 20, 20);
  await moveTo(page, ...PARK);
  await keys(page, "l", "b", "Tab", "Tab");
}

async function frame(page) {
  return (await picture(page)).digits;
}

// Two pictures alike, or where the first difference is.
function same(a, b, message) {
  if (a === b) return;
  let i = 0;
  while (a[i] === b[i]) i++;
  assert.fail(`${message}: pixel ${i % 640},${Math.floor(i / 640)} is ${a[i]}, not ${b[i]}`);
}

// The pixels of a PNG file, decoded by the browser, as colour digits (see picture()).
async function pngDigits(page, file) {
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = "data:image/png;base64," + b64;
    await image.decode();
    const c = new OffscreenCanvas(image.width, image.height).getContext("2d");
    c.drawImage(image, 0, 0);
    const data = c.getImageData(0, 0, image.width, image.height).data;
    const mine = figeditPage.frameCanvas().getContext("2d").getImageData(0, 0, 640, 480).data;
    let differ = 0;
    for (let i = 0; i < mine.length; i += 4) {
      if (data[i] !== mine[i] || data[i + 1] !== mine[i + 1] || data[i + 2] !== mine[i + 2]) differ++;
    }
    return { width: image.width, height: image.height, differ };
  }, fs.readFileSync(file).toString("base64"));
}

function scratch() {
  return fs.mkdtempSync(path.join(os.tmpdir(), "figedit-page-"));
}

test("kept as it changes: a reload offers it, Esc keeps it, undo and redo", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    assert.equal(await page.isVisible("#offer"), false, "an offer with nothing kept");
    await draw(page);
    const drawn = await frame(page);
    await page.evaluate(() => figeditDrawing.saveNow());

    await page.reload();
    await open(page);
    await settle(page);
    assert.equal(await page.isVisible("#offer"), true, "the kept drawing is not offered");
    await page.click("#offer-continue");
    await settle(page);
    same(await frame(page), drawn, "the continued drawing is not as it was left");

    // Esc ends the editor; the drawing goes on from where it was.
    await keys(page, "Escape");
    assert.match(await page.textContent("#lines"), /drawing is kept/);
    await page.click("#continue");
    await settle(page);
    same(await frame(page), drawn, "Esc lost the drawing");

    // Undo takes back the last action (the second Tab), redo brings it back.
    await keys(page, "Control+z");
    const undone = await frame(page);
    assert.ok(undone !== drawn, "undo changed nothing");
    await keys(page, "Control+y");
    same(await frame(page), drawn, "redo did not bring it back");
    await keys(page, "Control+z", "Tab");
    same(await frame(page), drawn, "the same Tab again after an undo draws the same");

    // A drawing left with an action undone is continued without it.
    await keys(page, "Control+z");
    await page.evaluate(() => figeditDrawing.saveNow());
    await page.reload();
    await open(page);
    await page.click("#offer-continue");
    await settle(page);
    same(await frame(page), undone, "the undone action came back");
    await page.close();
  } finally {
    await b.close();
  }
});

test("the recording and the picture downloaded; the recording opened by the picker and by a drop", async () => {
  const b = await launchBrowser(undefined, { acceptDownloads: true });
  const dir = scratch();
  try {
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    await draw(page);
    const drawn = await frame(page);

    const save = async (button) => {
      const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
      const file = path.join(dir, download.suggestedFilename());
      await download.saveAs(file);
      return file;
    };
    const rec = await save("#save");
    assert.match(path.basename(rec), /^figedit-\d{4}-\d\d-\d\d_\d\d-\d\d-\d\d\.rec$/);
    const text = fs.readFileSync(rec, "utf8");
    assert.match(text, /^figedit recording 2\n# recorded by figedit [^\n]+\nseed \d+\n/);
    assert.match(text, /\nend \d+\n$/);
    const png = await save("#png");
    assert.deepEqual(await pngDigits(page, png), { width: 640, height: 480, differ: 0 });

    // Another drawing, then the recording opened over it.
    await page.evaluate(() => figeditDrawing.startNew());
    await settle(page);
    await keys(page, "b");
    assert.ok((await frame(page)) !== drawn, "b changed nothing");
    await page.setInputFiles("#open-file", rec);
    await settle(page);
    same(await frame(page), drawn, "the opened recording is not the drawing");

    // A drop: a file that is no recording is refused and the drawing stays; then the real one.
    const drop = (name, content) => page.evaluate(([n, c]) => {
      const data = new DataTransfer();
      data.items.add(new File([c], n, { type: "text/plain" }));
      document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
    }, [name, content]);
    await keys(page, "b");
    const other = await frame(page);
    await drop("notes.txt", "figedit recording 1\nseed 1\n3 key\n");
    await page.waitForFunction(() => !document.getElementById("notice").hidden);
    assert.match(await page.textContent("#notice"), /not a recording figedit can open \(line 3: /);
    same(await frame(page), other, "a refused file changed the drawing");
    await drop("bug.rec", text);
    await page.waitForFunction(() => /Opened bug\.rec/.test(document.getElementById("notice").textContent));
    await settle(page);
    same(await frame(page), drawn, "the dropped recording is not the drawing");
    await page.close();
  } finally {
    await b.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("a share link holds the drawing and replays it; one too long offers the file", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    await draw(page);
    const drawn = await frame(page);
    await page.click("#share-button");
    await page.waitForFunction(() => document.getElementById("share-link").value !== "");
    const link = await page.inputValue("#share-link");
    assert.ok(link.startsWith(baseUrl + "#r="), link.slice(0, 80));
    // Keys typed in the link's field are the field's; Esc closes the panel, not the editor.
    await page.focus("#share-link");
    await keys(page, "b", "Escape");
    assert.equal(await page.isVisible("#share"), false, "Esc did not close the panel");
    assert.equal(await page.isVisible("#screen"), true, "Esc reached the editor");
    same(await frame(page), drawn, "a key typed in the link's field reached the editor");

    const other = await b.context.newPage();
    await other.goto(link);
    await ready(other);
    await settle(other);
    same(await frame(other), drawn, "the link did not replay the drawing");
    assert.equal(await other.evaluate(() => location.hash), "", "the link stays in the address");

    // A long drawing: a thousand figures moved about.
    let long = "figedit recording 1\nseed 7\n0 mouse 0 320 240\n";
    for (let pass = 1; pass <= 20000; pass++) {
      long += pass % 4 === 0 ? `${pass} key ${[108, 114, 99, 101][pass % 3]}\n`
                             : `${pass} key 0 ${[72, 75, 77, 80][(pass * 7) % 4]}\n`;
    }
    assert.equal(await other.evaluate((t) => figeditDrawing.openText(t), long), true);
    await settle(other);
    await other.click("#share-button");
    await other.waitForFunction(() => /too long for a link/.test(document.getElementById("share-note").textContent));
    assert.equal(await other.isVisible("#share-file"), true);
    assert.equal(await other.isVisible("#share-link"), false);
    await other.close();

    // A link that holds no drawing is said, and a new drawing starts.
    const broken = await b.context.newPage();
    await broken.goto(baseUrl + "#r=AAAA");
    await ready(broken);
    await broken.waitForFunction(() => !document.getElementById("notice").hidden);
    assert.match(await broken.textContent("#notice"), /does not hold a drawing/);
    assert.equal(await broken.isVisible("#screen"), true);
    await broken.close();
    await page.close();
  } finally {
    await b.close();
  }
});

test("?seed=N: the page's picture equals the program's replay of its recording, pixel for pixel", async () => {
  assert.ok(fs.existsSync(program), `no program at ${program} to compare with (build it, or set FIGEDIT_PROGRAM)`);
  const b = await launchBrowser();
  const dir = scratch();
  try {
    const scenes = [
      [1, async (page) => { await draw(page); }],
      [4294967295, async (page) => {
        await moveTo(page, ...PARK);
        await keys(page, "e", "e", "c", "Space", "Space", "Space", "ArrowLeft", "ArrowUp", "b", "b");
      }],
      [2024, async (page) => {
        // A drag of a picked figure, then a delete and a right click.
        await moveTo(page, ...PARK);
        await keys(page, "r", "l");
        await click(page, ...PARK);
        const white = await picture(page);
        await keys(page, "Tab");
        const selected = (await picture(page)).points(WHITE, [200, 150, 440, 330]);
        const [x, y] = selected.find(([px, py]) => white.at(px, py) !== WHITE) ?? selected[0];
        await moveTo(page, x, y);
        await page.mouse.down();
        await moveTo(page, x + 30, y - 20, 6);
        await page.mouse.up();
        await click(page, ...PARK, "right");
        await keys(page, "Delete");
      }],
      [11, async (page) => {
        // Undo, then the pointer moved: the recording holds the move the picture shows.
        await moveTo(page, ...PARK);
        await keys(page, "l", "r", "Control+z");
        await moveTo(page, 300, 300);
        await moveTo(page, 330, 260);
      }],
      [12, async (page) => {
        // Undone, redone, undone again, and a new action there.
        await moveTo(page, ...PARK);
        await keys(page, "c", "e", "Control+z", "Control+y", "Control+z", "Control+z", "r");
      }],
    ];
    for (const [seed, scene] of scenes) {
      const page = await b.context.newPage();
      await open(page, `?seed=${seed}`);
      await settle(page);
      await scene(page);
      const text = await page.evaluate(() => figeditDrawing.recording());
      assert.match(text, new RegExp(`\nseed ${seed}\n`), `seed ${seed}`);
      const rec = path.join(dir, `${seed}.rec`);
      const png = path.join(dir, `${seed}.png`);
      fs.writeFileSync(rec, text);
      execFileSync(program, ["--replay", rec, "--png", png], { stdio: "pipe" });
      assert.deepEqual(await pngDigits(page, png), { width: 640, height: 480, differ: 0 }, `seed ${seed}`);
      await page.close();
    }
  } finally {
    await b.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

test("a recording made with --record goes on from before its Esc on the page, as in the window", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    const recorded = "figedit recording 1\n# recorded by figedit 1.0.0\nseed 5\n0 mouse 0 320 240\n" +
                     "1 key 108\n2 key 114\n3 key 27\nend 3\n";
    assert.ok(await page.evaluate((t) => figeditDrawing.openText(t), recorded), "refused");
    await settle(page);
    assert.equal(await page.evaluate(() => figeditPage.isEnded()), false, "the editor ended at the Esc");
    await keys(page, "c");
    await settle(page);
    const text = await page.evaluate(() => figeditDrawing.recording());
    assert.ok(text.startsWith("figedit recording 2\n"), text.slice(0, 40));
    assert.match(text, /\n1 key 108\n2 key 114\n[^]*key 99\n/);
    assert.doesNotMatch(text, / key 27\n/, "the Esc was kept in the history");
    await page.close();
  } finally {
    await b.close();
  }
});

// A PNG file's chunks: IHDR and PLTE as they are, the IDATs' data inflated.
function pngParts(file) {
  const bytes = fs.readFileSync(file);
  assert.deepEqual([...bytes.subarray(0, 8)], [137, 80, 78, 71, 13, 10, 26, 10], file);
  const parts = { types: [], IDAT: [] };
  for (let at = 8; at < bytes.length;) {
    const size = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + size);
    if (parts.types.at(-1) !== type) parts.types.push(type);
    if (type === "IDAT") parts.IDAT.push(data);
    else parts[type] = [...data];
    at += 12 + size;
  }
  parts.IDAT = zlib.inflateSync(Buffer.concat(parts.IDAT));
  return parts;
}

test("the PNG download is the program's picture: paletted, its header, palette and pixel rows", async () => {
  assert.ok(fs.existsSync(program), `no program at ${program} to compare with`);
  const b = await launchBrowser(undefined, { acceptDownloads: true });
  const dir = scratch();
  try {
    const page = await b.context.newPage();
    await open(page, "?seed=77");
    await settle(page);
    await draw(page);
    await keys(page, "b", "b");
    const [download] = await Promise.all([page.waitForEvent("download"), page.click("#png")]);
    const mine = path.join(dir, "page.png");
    await download.saveAs(mine);
    const rec = path.join(dir, "page.rec");
    const theirs = path.join(dir, "program.png");
    fs.writeFileSync(rec, await page.evaluate(() => figeditDrawing.recording()));
    execFileSync(program, ["--replay", rec, "--png", theirs], { stdio: "pipe" });
    const [a, p] = [pngParts(mine), pngParts(theirs)];
    assert.deepEqual(a.types, ["IHDR", "PLTE", "IDAT", "IEND"]);
    assert.deepEqual(a.types, p.types);
    assert.deepEqual(a.IHDR, p.IHDR, "not the program's header (paletted, 8 bits)");
    assert.equal(a.IHDR[9], 3, "not paletted");
    assert.deepEqual(a.PLTE, p.PLTE, "not the program's palette");
    assert.ok(a.IDAT.equals(p.IDAT), "not the program's pixel rows");
    await page.close();
  } finally {
    await b.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
