// The drawings kept in the browser: a link opens beside the visitor's own and is kept only
// once changed, never in place of one the visitor made; the list reopens, renames and
// deletes; a link opened in a tab that shows the page offers to switch; records that are not
// the page's, and files that are not text, are said, never thrown.
//
//   FIGEDIT_PAGE_DIR=build-wasm/page node --test tests/browser/   (after web/build.sh)
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  PARK, baseUrl, keys, launchBrowser, moveTo, open, picture, ready, settle, useBrowser,
} from "./page_helpers.mjs";

useBrowser();

// The records kept, as the page's storage holds them.
async function kept(page) {
  return page.evaluate(() => new Promise((resolve, reject) => {
    const request = indexedDB.open("figedit");
    request.onsuccess = () => {
      const all = request.result.transaction("drawings").objectStore("drawings").getAll();
      all.onsuccess = () => resolve(all.result.map((r) => ({ id: r.id, text: r.text, source: r.source,
                                                             name: r.name })));
      all.onerror = () => reject(all.error);
    };
    request.onerror = () => reject(request.error);
  }));
}

async function linkOf(page, text) {
  return page.evaluate((t) => figeditDrawing.linkFor(t), text);
}

const recording = (seed, ...inputs) =>
  `figedit recording 1\nseed ${seed}\n0 mouse 0 320 240\n` +
  inputs.map((k, i) => `${i + 1} key ${k}\n`).join("") + `end ${inputs.length}\n`;

test("eleven links opened, none changed: the visitor's own drawing stays kept and offered", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    await moveTo(page, ...PARK);
    await keys(page, "r", "c", "b");
    const mine = (await picture(page)).digits;
    await page.evaluate(() => figeditDrawing.saveNow());
    const ownId = (await kept(page))[0].id;
    const links = [];
    for (let i = 0; i < 11; i++) links.push(await linkOf(page, recording(100 + i, 108, 101)));
    await page.close();

    // Each link opened as a visitor opens one: in a tab of its own.
    for (const [i, link] of links.entries()) {
      const tab = await b.context.newPage();
      await tab.goto(link);
      await ready(tab);
      await settle(tab);
      // The link's drawing is shown, and the visitor's own offered beside it.
      assert.equal(await tab.isVisible("#offer"), true, `link ${i}: the own drawing is not offered`);
      await tab.evaluate(() => figeditDrawing.saveNow());
      await tab.close();
    }
    const records = await (async () => {
      const p = await b.context.newPage();
      await p.goto(baseUrl);
      await ready(p);
      const r = await kept(p);
      await p.close();
      return r;
    })();
    assert.deepEqual(records.map((r) => r.id), [ownId], "links unchanged were kept, or the own one went");

    const next = await b.context.newPage();
    await open(next);
    await settle(next);
    assert.match(await next.textContent("#offer-text"), /Your drawing of /);
    await next.click("#offer-continue");
    await settle(next);
    assert.equal((await picture(next)).digits, mine, "the offer is not the visitor's own drawing");
    await next.close();
  } finally {
    await b.close();
  }
});

test("a link's drawing is kept once changed, and never in place of the visitor's own", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    // Ten drawings of the visitor's own, then twelve links each changed once.
    for (let i = 0; i < 10; i++) {
      await page.evaluate((t) => figeditDrawing.openText(t), recording(i, 108));
      await page.evaluate(() => figeditDrawing.saveNow());
    }
    for (let i = 0; i < 12; i++) {
      const link = await linkOf(page, recording(50 + i, 114));
      await page.goto("about:blank");
      await page.goto(link);
      await ready(page);
      await settle(page);
      await keys(page, "b");
      await page.evaluate(() => figeditDrawing.saveNow());
    }
    const records = await kept(page);
    const own = records.filter((r) => r.source === "own");
    const links = records.filter((r) => r.source === "link");
    assert.equal(own.length, 10, "a drawing of the visitor's own went for a link's");
    for (let i = 0; i < 10; i++) assert.ok(own.some((r) => r.text.includes(`seed ${i}\n`)), `own ${i}`);
    assert.equal(links.length, 10);
    assert.ok(links.every((r) => / key 98\n/.test(r.text)), "a link kept without the change");
    await page.close();
  } finally {
    await b.close();
  }
});

test("the list: each kept drawing with its picture, date and size, reopened, renamed, deleted", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    const texts = [recording(1, 108), recording(2, 114, 99), recording(3, 101)];
    for (const t of texts) {
      await page.evaluate((x) => figeditDrawing.openText(x), t);
      await settle(page);
      await page.evaluate(() => figeditDrawing.saveNow());
    }
    const third = (await picture(page)).digits;
    // A fourth, new and unchanged: not kept, not listed.
    await page.evaluate(() => figeditDrawing.startNew());
    await settle(page);
    await page.click("#drawings-button");
    await page.waitForFunction(() => document.querySelectorAll("#drawings-list li").length === 3);
    const rows = await page.$$eval("#drawings-list li", (items) => items.map((li) => ({
      text: li.textContent, thumb: li.querySelector("img").src,
    })));
    for (const row of rows) {
      assert.match(row.thumb, /^data:image\/png;base64,/);
      assert.match(row.text, /\d{1,2}\/\d{1,2}\/\d{2,4}/, "no date");
      assert.match(row.text, /\d+ inputs, \d+ bytes/, "no size");
    }
    // The newest first: the third (its pointer line and one key), then the second.
    assert.deepEqual(rows.map((r) => r.text.match(/(\d+) inputs/)[1]), ["2", "3", "2"]);

    // Renamed: the name shows, stays after a reload, and is offered by it.
    await page.click("#drawings-list li:first-child button:has-text('Rename')");
    await page.fill("#drawings-list input", "Three circles");
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => /Three circles/.test(document.getElementById("drawings-list").textContent));
    assert.equal((await kept(page)).filter((r) => r.name === "Three circles").length, 1);

    // Deleted, at the second press.
    await page.click("#drawings-list li:last-child button:has-text('Delete')");
    assert.equal((await kept(page)).length, 3, "deleted at the first press, or an unchanged drawing kept");
    await page.click("#drawings-list li:last-child button:has-text('Delete')");
    await page.waitForFunction(() => document.querySelectorAll("#drawings-list li").length === 2);
    assert.equal((await kept(page)).some((r) => r.text.includes("seed 1\n")), false);

    // Reopened.
    await page.click("#drawings-list li:first-child button:has-text('Open')");
    await settle(page);
    assert.equal(await page.isVisible("#drawings"), false);
    assert.equal((await picture(page)).digits, third, "Open did not show the drawing");

    await page.reload();
    await open(page);
    assert.match(await page.textContent("#offer-text"), /Three circles/);
    await page.close();
  } finally {
    await b.close();
  }
});

test("a link opened in a tab that shows the page offers to switch to it", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    await moveTo(page, ...PARK);
    await keys(page, "c");
    const mine = (await picture(page)).digits;
    const link = await linkOf(page, recording(9, 114, 114));
    await page.evaluate((l) => { location.href = l; }, link);
    await page.waitForFunction(() => !document.getElementById("offer").hidden &&
                                     /link/.test(document.getElementById("offer-text").textContent));
    assert.equal((await picture(page)).digits, mine, "the drawing shown changed before the switch");
    await page.click("#offer-continue");
    await settle(page);
    const text = await page.evaluate(() => figeditDrawing.recording());
    assert.match(text, /\nseed 9\n/, "the switch did not open the link's drawing");
    // The visitor's own drawing was kept when the link's came.
    assert.ok((await kept(page)).some((r) => / key 99\n/.test(r.text)), "the own drawing was lost");

    // A link whose drawing is cut or changed is said, and the drawing shown stays.
    const shown = (await picture(page)).digits;
    await page.evaluate(() => { location.hash = "#r=not*a%20drawing"; });
    await page.waitForFunction(() => /cut or changed/.test(document.getElementById("notice").textContent));
    assert.equal((await picture(page)).digits, shown);
    await page.close();

    const fresh = await b.context.newPage();
    await fresh.goto(baseUrl + "#r=ab$cd");
    await ready(fresh);
    await fresh.waitForFunction(() => /cut or changed/.test(document.getElementById("notice").textContent));
    assert.equal(await fresh.isVisible("#screen"), true);
    await fresh.close();
  } finally {
    await b.close();
  }
});

test("stored records of another shape, a bad date or no index are read or left, never thrown", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    const errors = [];
    page.on("pageerror", (e) => errors.push(e.message));
    // The database as another version of the page, or another program, might have left it.
    await page.goto(baseUrl + "manifest.webmanifest");
    await page.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open("figedit", 1);
      request.onupgradeneeded = () => {
        const s = request.result.createObjectStore("drawings", { keyPath: "id" });
        s.put({ id: "a", text: 42, updated: 1 });
        s.put({ id: "b" });
        s.put({ id: "c", text: "figedit recording 1\nseed 4\n0 mouse 0 320 240\n1 key 108\nend 1\n",
                updated: "yesterday" });
        s.put({ id: "d", text: "figedit recording 1\nseed 5\n0 mouse 0 320 240\n1 key 114\nend 1\n",
                updated: 8.64e15 + 1 });
      };
      request.onsuccess = () => { request.result.close(); resolve(); };
      request.onerror = () => reject(request.error);
    }));
    await open(page);
    await settle(page);
    await page.waitForFunction(() => !document.getElementById("offer").hidden);
    assert.match(await page.textContent("#offer-text"), /date unknown/);
    assert.doesNotMatch(await page.textContent("#offer-text"), /Invalid/);
    await page.click("#drawings-button");
    await page.waitForFunction(() => document.querySelectorAll("#drawings-list li").length === 2);
    assert.doesNotMatch(await page.textContent("#drawings"), /Invalid Date/);
    // No index: what the visitor does is kept, and nothing says otherwise.
    await keys(page, "Escape");
    await moveTo(page, ...PARK);
    await keys(page, "l");
    await page.evaluate(() => figeditDrawing.saveNow());
    assert.equal((await kept(page)).length, 5);
    assert.equal(await page.isVisible("#notice"), false, await page.textContent("#notice"));
    assert.deepEqual(errors, []);
    await page.close();
  } finally {
    await b.close();
  }
});

test("UTF-16 files and files with zero bytes are refused with a reason", async () => {
  const b = await launchBrowser();
  try {
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    await keys(page, "b");
    const before = (await picture(page)).digits;
    const text = "figedit recording 1\nseed 1\n0 mouse 0 320 240\n1 key 108\nend 1\n";
    const utf16 = (le) => {
      const out = [le ? 0xff : 0xfe, le ? 0xfe : 0xff];
      for (const ch of text) out.push(...(le ? [ch.charCodeAt(0), 0] : [0, ch.charCodeAt(0)]));
      return out;
    };
    const cases = [["UTF-16LE", utf16(true), /UTF-16/], ["UTF-16BE", utf16(false), /UTF-16/],
                   ["no mark", utf16(true).slice(2), /zero byte/]];
    for (const [name, bytes, why] of cases) {
      await page.evaluate(() => { document.getElementById("notice").hidden = true; });
      await page.setInputFiles("#open-file", { name: "r.rec", mimeType: "text/plain",
                                               buffer: Buffer.from(bytes) });
      await page.waitForFunction(() => !document.getElementById("notice").hidden);
      const notice = await page.textContent("#notice");
      assert.match(notice, /not a recording figedit can open/, name);
      assert.match(notice, why, name);
      await settle(page);
      assert.equal((await picture(page)).digits, before, `${name} changed the drawing`);
    }
    await page.close();
  } finally {
    await b.close();
  }
});

test("storage held by an older page in another tab is said, not waited on for ever", async () => {
  const b = await launchBrowser();
  try {
    const old = await b.context.newPage();
    await old.goto(baseUrl + "manifest.webmanifest");
    // An older page's connection, which does not let go when a newer one asks.
    await old.evaluate(() => new Promise((resolve, reject) => {
      const request = indexedDB.open("figedit", 1);
      request.onupgradeneeded = () => request.result.createObjectStore("drawings", { keyPath: "id" });
      request.onsuccess = () => { window.held = request.result; resolve(); };
      request.onerror = () => reject(request.error);
    }));
    const page = await b.context.newPage();
    await open(page);
    await settle(page);
    await moveTo(page, ...PARK);
    await keys(page, "r");
    await page.evaluate(() => figeditDrawing.saveNow());
    await page.waitForFunction(() => /older figedit/.test(document.getElementById("notice").textContent));
    // Once the older tab is closed, what is done next is kept.
    await old.close();
    await keys(page, "c");
    await page.waitForFunction(async () => {
      await figeditDrawing.saveNow();
      return new Promise((resolve) => {
        const request = indexedDB.open("figedit");
        request.onsuccess = () => {
          const all = request.result.transaction("drawings").objectStore("drawings").getAll();
          all.onsuccess = () => {
            request.result.close();
            resolve(all.result.some((r) => / key 99\n/.test(r.text)));
          };
        };
      });
    });
    await page.close();
  } finally {
    await b.close();
  }
});
