// The page's drawing: its recording, line by line as the editor (figedit.js) reads its
// inputs, kept in the browser's storage (IndexedDB) as it changes and offered again on the
// next visit; downloaded as the recording file the native program opens, or as a PNG;
// opened from a file (the picker or a drop) or from a link that holds it, compressed, in its
// fragment, so no server is involved.
"use strict";

var figeditDrawing = (function () {
  // A recording from a file, a link or the storage is read up to this size.
  const MAX_BYTES = 64 << 20;
  // A link longer than this is not offered: chat programs and mail cut links near there.
  const MAX_LINK = 8000;
  // Drawings kept in the browser's storage: the visitor's own most recent ones, and apart
  // from them those that came from links and were then changed. One from a link never takes
  // the place of one the visitor made, and a drawing the visitor named is never let go.
  const KEEP = 10;
  const KEEP_LINKS = 10;

  let header = "";
  let lines = [];  // the history's lines (inputs, undo, redo), each without its line break
  let id = null;  // the drawing's key in the storage
  let kept = false;  // the storage holds this drawing
  let source = "own";  // where the drawing came from: "own" or "link"
  let base = 0;  // lines of the history that came with it (from a link)
  let opening = null;  // what the drawing being opened is: { source, id }
  let opened = new Uint8Array(0);  // what _figedit_open reads
  let recording = "";
  let saveTimer = 0;
  let started = false;

  const offer = document.getElementById("offer");
  const share = document.getElementById("share");
  const shareLink = document.getElementById("share-link");
  const shareNote = document.getElementById("share-note");
  const fileInput = document.getElementById("open-file");

  function newId() {
    return Date.now().toString(36) + "-" + Math.random().toString(36).slice(2, 8);
  }

  // What is kept: the whole history, which only grows; it replays to the picture shown.
  function text() {
    return header + lines.map((l) => l + "\n").join("");
  }

  // Something worth keeping: a key, or a button pressed (for a drawing from a link, one of
  // the visitor's own, after what the link held).
  function hasAction() {
    return lines.some((l, i) => i >= base && (/ key /.test(l) || /^\d+ mouse [1-7] /.test(l) ||
                                              /^\d+ (undo|redo)\b/.test(l)));
  }

  // ---- the browser's storage

  let dbPromise = null;
  function db() {
    if (dbPromise) return dbPromise;
    let blocked = false;
    dbPromise = new Promise((resolve, reject) => {
      const request = indexedDB.open("figedit", 2);
      request.onupgradeneeded = () => {
        const names = request.result.objectStoreNames;
        if (!names.contains("drawings")) {
          request.result.createObjectStore("drawings", { keyPath: "id" });
        }
      };
      request.onsuccess = () => {
        const opened = request.result;
        // A newer page in another tab asks for the storage: this one lets go of it.
        opened.onversionchange = () => {
          opened.close();
          dbPromise = null;
        };
        // Opened after all (the older tab was closed): what comes next is kept.
        if (blocked) dbPromise = Promise.resolve(opened);
        resolve(opened);
      };
      request.onerror = () => {
        dbPromise = null;
        reject(request.error);
      };
      // An older page in another tab holds the storage until it is closed; the request stays
      // queued, and until it is through, writes say so at once rather than wait.
      request.onblocked = () => {
        blocked = true;
        reject(new Error("another tab with an older figedit holds it; close that tab"));
      };
    });
    return dbPromise;
  }

  function done(request) {
    return new Promise((resolve, reject) => {
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function store(mode) {
    return (await db()).transaction("drawings", mode).objectStore("drawings");
  }

  let storageSaid = false;
  function storageFailed(e) {
    if (storageSaid) return;
    storageSaid = true;
    figeditPage.notify("This browser keeps nothing for the page (" + (e?.message ?? e) +
                       "): download the drawing to keep it.", 12);
  }

  // A kept record as the page reads it, or null when it is not one (another program's, or
  // damaged): an id and a text at least; a date that is not one reads as unknown (0).
  function readable(r) {
    if (r === null || typeof r !== "object" || typeof r.id !== "string" ||
        typeof r.text !== "string") {
      return null;
    }
    const updated = Number.isFinite(r.updated) && !Number.isNaN(new Date(r.updated).getTime())
        ? r.updated : 0;
    return { id: r.id, text: r.text, updated, name: typeof r.name === "string" ? r.name : "",
             source: r.source === "link" ? "link" : "own",
             thumb: typeof r.thumb === "string" && r.thumb.startsWith("data:image/") ? r.thumb : "" };
  }

  // Every drawing kept, the newest first.
  async function allKept() {
    const all = await done((await store("readonly")).getAll());
    return all.map(readable).filter((r) => r !== null).sort((a, b) => b.updated - a.updated);
  }

  // A small picture of what the editor shows, for the list of drawings: a quarter of its
  // size, each 4 x 4 block shown by a pixel of a figure in it where it has one, so that
  // outlines one pixel wide stay seen (the most common colour is the background).
  function thumbnail() {
    try {
      const data = figeditPage.frameCanvas().getContext("2d").getImageData(0, 0, 640, 480).data;
      const counts = new Map();
      for (let i = 0; i < data.length; i += 28) {
        const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
        counts.set(rgb, (counts.get(rgb) ?? 0) + 1);
      }
      const background = [...counts].reduce((a, b) => (b[1] > a[1] ? b : a), [0, -1])[0];
      const c = document.createElement("canvas");
      c.width = 160;
      c.height = 120;
      const g = c.getContext("2d");
      const out = g.createImageData(160, 120);
      for (let y = 0; y < 120; y++) {
        for (let x = 0; x < 160; x++) {
          let from = 4 * (4 * y * 640 + 4 * x);
          for (let k = 0; k < 16; k++) {
            const i = 4 * ((4 * y + (k >> 2)) * 640 + 4 * x + (k & 3));
            if (((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) !== background) {
              from = i;
              break;
            }
          }
          out.data.set(data.subarray(from, from + 4), 4 * (y * 160 + x));
        }
      }
      g.putImageData(out, 0, 0);
      return c.toDataURL("image/png");
    } catch {
      return "";
    }
  }

  let names = new Map();  // names given in the list, by id, for the drawing shown

  async function saveNow() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    if (!id || (!kept && !hasAction())) return;
    const record = { id, text: text(), updated: Date.now(), source, thumb: thumbnail(),
                     name: names.get(id) ?? "" };
    try {
      await done((await store("readwrite")).put(record));
      // Another drawing may have begun while this one was written.
      if (id === record.id) kept = true;
      const all = await allKept();
      const gone = [];
      for (const [from, most] of [["own", KEEP], ["link", KEEP_LINKS]]) {
        const these = all.filter((r) => r.source === from && r.name === "" && r.id !== id);
        gone.push(...these.slice(Math.max(0, most - (from === source ? 1 : 0))));
      }
      if (gone.length > 0) {
        const drawings = await store("readwrite");
        for (const old of gone) drawings.delete(old.id);
      }
      if (!list.hidden) showList();
    } catch (e) {
      storageFailed(e);
    }
  }

  // Kept soon after a key or a click, pointer moves a little later; a long drawing, which
  // takes longer to write, less often. A change while a write waits joins it.
  function changed(settled) {
    if (saveTimer) return;
    const size = lines.length / 50;
    saveTimer = setTimeout(saveNow, Math.max(settled ? 300 : 1500, size));
  }

  async function lastKept() {
    try {
      return (await allKept()).find((r) => r.id !== id) ?? null;
    } catch (e) {
      storageFailed(e);
      return null;
    }
  }

  // ---- the list of drawings kept: reopened, renamed, deleted

  const list = document.getElementById("drawings");
  const listItems = document.getElementById("drawings-list");
  const listNote = document.getElementById("drawings-note");

  function when(updated) {
    if (updated === 0) return "date unknown";
    return new Date(updated).toLocaleString(undefined, { dateStyle: "short", timeStyle: "short" });
  }

  function sizeOf(t) {
    const bytes = new TextEncoder().encode(t).length;
    const inputs = t.split("\n").filter((l) => /^\d+ /.test(l)).length;
    const size = bytes < 1024 ? `${bytes} bytes` : `${Math.round(bytes / 1024)} KB`;
    return `${inputs} inputs, ${size}`;
  }

  function element(tag, props = {}, ...children) {
    const el = Object.assign(document.createElement(tag), props);
    el.append(...children);
    return el;
  }

  async function rename(r, value) {
    const name = value.trim().slice(0, 80);
    try {
      const drawings = await store("readwrite");
      const now = readable(await done(drawings.get(r.id)));
      if (now) await done(drawings.put({ ...now, name }));
      if (r.id === id) names.set(id, name);
    } catch (e) {
      storageFailed(e);
    }
    showList();
  }

  async function remove(r) {
    try {
      await done((await store("readwrite")).delete(r.id));
    } catch (e) {
      storageFailed(e);
    }
    if (offerFor === r.id) offer.hidden = true;
    showList();
  }

  function item(r) {
    const title = r.name !== "" ? r.name : r.source === "link" ? "From a link" : "Untitled";
    const picture = element("img", { alt: "", src: r.thumb || "icon.svg" });
    const name = element("span", { className: "name", textContent: title });
    const about = element("span", { className: "about" }, name, element("br"),
                          `${when(r.updated)} · ${sizeOf(r.text)}` +
                          (r.id === id ? " · shown now" : ""));
    const openButton = element("button", { type: "button", textContent: "Open" });
    openButton.setAttribute("aria-label", `Open ${title}, ${when(r.updated)}`);
    openButton.disabled = r.id === id;
    figeditPage.onButton(openButton, () => {
      names.set(r.id, r.name);
      if (openText(r.text, r.id, r.source)) {
        list.hidden = true;
        figeditPage.notify(`Opened ${title}.`, 4);
      }
    });
    const renameButton = element("button", { type: "button", textContent: "Rename" });
    renameButton.setAttribute("aria-label", `Rename ${title}, ${when(r.updated)}`);
    figeditPage.onButton(renameButton, () => {
      const field = element("input", { type: "text", value: r.name, maxLength: 80 });
      field.setAttribute("aria-label", "Name");
      let left = false;
      const finish = (keep) => {
        if (left) return;
        left = true;
        if (keep) rename(r, field.value);
        else showList();
      };
      // Enter submits the field's form (the page's key handler keeps keys from the editor).
      const form = element("form", {}, field);
      form.addEventListener("submit", (e) => {
        e.preventDefault();
        finish(true);
      });
      field.addEventListener("blur", () => finish(true));
      name.replaceWith(form);
      field.focus();
      field.select();
    });
    const deleteButton = element("button", { type: "button", textContent: "Delete" });
    deleteButton.setAttribute("aria-label", `Delete ${title}, ${when(r.updated)}`);
    deleteButton.disabled = r.id === id;
    let sure = 0;
    figeditPage.onButton(deleteButton, () => {
      // A second press within a few seconds deletes.
      if (sure) {
        clearTimeout(sure);
        remove(r);
        return;
      }
      deleteButton.textContent = "Delete for good?";
      sure = setTimeout(() => {
        sure = 0;
        deleteButton.textContent = "Delete";
      }, 5000);
    });
    return element("li", {}, picture, about, openButton, renameButton, deleteButton);
  }

  async function showList() {
    let all = [];
    try {
      all = await allKept();
    } catch (e) {
      storageFailed(e);
      listNote.textContent = "This browser keeps nothing for the page.";
      listItems.replaceChildren();
      return;
    }
    listNote.textContent = all.length === 0 ? "None yet: a drawing is kept here once you change it."
        : `${all.length} kept. Your own last ${KEEP} are kept, and ${KEEP_LINKS} from links ` +
          "that you changed; a named one stays until you delete it.";
    listItems.replaceChildren(...all.map(item));
  }

  // ---- opening

  // Opens a recording: one kept (its id and where it came from), one from a link (kept only
  // once the visitor changes it), or a file (kept as the visitor's own).
  function openText(t, keepId, from = "own") {
    const bytes = new TextEncoder().encode(t);
    if (bytes.length > MAX_BYTES) {
      figeditPage.notify("That recording is larger than 64 MB; figedit opens none so large.");
      return false;
    }
    saveNow();
    opened = bytes;
    opening = { source: from, id: keepId ?? null };
    const ok = Module._figedit_open() !== 0;
    opening = null;
    opened = new Uint8Array(0);
    if (ok) offer.hidden = true;
    return ok;
  }

  // Why a file's bytes are no recording figedit reads, before they are read as text: UTF-16
  // (the program refuses it, and read as UTF-8 it would be another text).
  function notText(bytes) {
    if (bytes.length >= 2 && ((bytes[0] === 0xff && bytes[1] === 0xfe) ||
                              (bytes[0] === 0xfe && bytes[1] === 0xff))) {
      return "it is UTF-16 text; save it as UTF-8";
    }
    const zero = bytes.indexOf(0);
    if (zero >= 0) {
      const line = new TextDecoder().decode(bytes.subarray(0, zero)).split("\n").length;
      return `line ${line}: a zero byte; a recording is text (UTF-16 is not read)`;
    }
    return null;
  }

  async function openFile(file) {
    if (file.size > MAX_BYTES) {
      figeditPage.notify(`${file.name} is larger than 64 MB; figedit opens no recording so large.`);
      return;
    }
    const bytes = new Uint8Array(await file.arrayBuffer());
    const why = notText(bytes);
    if (why !== null) {
      figeditDrawing.refused(why);
      return;
    }
    if (openText(new TextDecoder().decode(bytes))) figeditPage.notify(`Opened ${file.name}.`, 4);
  }

  function newDrawing() {
    const query = new URLSearchParams(location.search).get("seed");
    let seed = crypto.getRandomValues(new Uint32Array(1))[0];
    if (query !== null) {
      if (/^[0-9]{1,10}$/.test(query) && Number(query) <= 4294967295) {
        seed = Number(query);
      } else {
        figeditPage.notify("?seed= takes a whole number from 0 to 4294967295; a random seed is used.");
      }
    }
    Module._figedit_new(seed);
  }

  // ---- the link

  function toBase64Url(bytes) {
    let s = "";
    for (let i = 0; i < bytes.length; i += 0x8000) {
      s += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(s).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
  }

  function fromBase64Url(s) {
    const b = atob(s.replace(/-/g, "+").replace(/_/g, "/"));
    const bytes = new Uint8Array(b.length);
    for (let i = 0; i < b.length; i++) bytes[i] = b.charCodeAt(i);
    return bytes;
  }

  async function pipe(bytes, stream, limit) {
    const reader = new Blob([bytes]).stream().pipeThrough(stream).getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { value, done: end } = await reader.read();
      if (end) break;
      size += value.length;
      if (size > limit) {
        reader.cancel();
        throw new Error("it holds more than 64 MB");
      }
      parts.push(value);
    }
    return new Uint8Array(await new Blob(parts).arrayBuffer());
  }

  function currentRecording() {
    Module._figedit_recording();
    return recording;
  }

  async function linkFor(source) {
    const packed = await pipe(new TextEncoder().encode(source), new CompressionStream("deflate"), MAX_BYTES);
    return location.origin + location.pathname + "#r=" + toBase64Url(packed);
  }

  // The drawing a link holds, as a new drawing beside the visitor's own: kept only once the
  // visitor changes it. `running` when the page shows a drawing already, which then stays
  // where the link holds none.
  async function openLink(fragment, running) {
    // A reload continues from the storage, not from the link.
    history.replaceState(null, "", location.pathname + location.search);
    let ok = false;
    if (fragment === null) {
      figeditPage.notify("The link is cut or changed: what follows #r= is not a drawing's " +
                         "letters (A-Z a-z 0-9 - _)" + (running ? "." : "; a new drawing is started."));
    } else {
      try {
        const bytes = await pipe(fromBase64Url(fragment), new DecompressionStream("deflate"), MAX_BYTES);
        ok = openText(new TextDecoder().decode(bytes), null, "link");
      } catch (e) {
        figeditPage.notify("The link does not hold a drawing figedit can open (" + e.message +
                           ")" + (running ? "." : "; a new drawing is started."));
      }
    }
    if (!ok && !running) newDrawing();
    return ok;
  }

  // The link's fragment: its letters, null for a link to a drawing that is cut or changed,
  // undefined for no link.
  function linkFragment() {
    if (!location.hash.startsWith("#r=")) return undefined;
    const m = location.hash.match(/^#r=([A-Za-z0-9_-]+)$/);
    return m ? m[1] : null;
  }

  // ---- downloads

  function stamp() {
    const d = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `${d.getFullYear()}-${two(d.getMonth() + 1)}-${two(d.getDate())}_` +
           `${two(d.getHours())}-${two(d.getMinutes())}-${two(d.getSeconds())}`;
  }

  function download(blob, name) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 10000);
  }

  // ---- the picture as the program writes it: a paletted PNG, 8 bits a pixel, the 16
  // colours as shown, rows unfiltered (zlib through the browser's CompressionStream, whose
  // level is its own, so the compressed bytes may differ from the program's; what they hold
  // does not).

  let shownPicture = null;
  const crcTable = new Uint32Array(256).map((_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c;
  });
  function crc32(bytes) {
    let c = 0xffffffff;
    for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  }
  function chunk(type, data) {
    const out = new Uint8Array(12 + data.length);
    const view = new DataView(out.buffer);
    view.setUint32(0, data.length);
    out.set(new TextEncoder().encode(type), 4);
    out.set(data, 8);
    view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
    return out;
  }

  async function pngOfPicture() {
    shownPicture = null;
    if (Module._figedit_picture() === 0 || !shownPicture) return null;
    const { pixels, palette } = shownPicture;
    const header = new Uint8Array(13);
    const view = new DataView(header.buffer);
    view.setUint32(0, 640);
    view.setUint32(4, 480);
    header.set([8, 3, 0, 0, 0], 8);
    const rows = new Uint8Array(480 * 641);
    for (let y = 0; y < 480; y++) rows.set(pixels.subarray(y * 640, (y + 1) * 640), y * 641 + 1);
    const packed = await pipe(rows, new CompressionStream("deflate"), MAX_BYTES);
    const parts = [new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]), chunk("IHDR", header),
                   chunk("PLTE", palette)];
    for (let i = 0; i < packed.length; i += 8192) parts.push(chunk("IDAT", packed.subarray(i, i + 8192)));
    parts.push(chunk("IEND", new Uint8Array(0)));
    return new Blob(parts, { type: "image/png" });
  }

  function downloadRecording() {
    download(new Blob([currentRecording()], { type: "text/plain" }), `figedit-${stamp()}.rec`);
  }

  // ---- the bar's buttons, the offer, the share panel, dropping a file

  function button(idName, action) {
    figeditPage.onButton(idName, action);
  }

  button("open", () => fileInput.click());
  fileInput.addEventListener("change", () => {
    const file = fileInput.files[0];
    fileInput.value = "";
    if (file) openFile(file);
  });
  button("save", downloadRecording);
  button("png", async () => {
    const blob = await pngOfPicture();
    if (blob) {
      download(blob, `figedit-${stamp()}.png`);
    } else {
      figeditPage.notify("No picture is shown to download.", 4);
    }
  });
  button("share-button", async () => {
    const source = currentRecording();
    const link = await linkFor(source);
    share.hidden = false;
    if (link.length > MAX_LINK) {
      shareLink.value = "";
      shareLink.hidden = true;
      document.getElementById("share-copy").hidden = true;
      shareNote.textContent = `This drawing is too long for a link (${link.length} characters; ` +
          `links of up to ${MAX_LINK}, about 1 000 inputs, are offered). Download the recording ` +
          "and send the file.";
      document.getElementById("share-file").hidden = false;
    } else {
      shareLink.hidden = false;
      shareLink.value = link;
      document.getElementById("share-copy").hidden = false;
      document.getElementById("share-file").hidden = true;
      shareNote.textContent = `The link holds the whole drawing (${link.length} characters); ` +
          "opening it replays it. Nothing is sent anywhere.";
      shareLink.select();
    }
  });
  button("share-copy", async () => {
    try {
      await navigator.clipboard.writeText(shareLink.value);
      shareNote.textContent = "Copied.";
    } catch {
      shareLink.select();
      shareNote.textContent = "Select the link and copy it.";
    }
  });
  button("share-file", downloadRecording);
  button("share-close", () => { share.hidden = true; });
  button("offer-close", () => { offer.hidden = true; });
  document.getElementById("offer-continue").addEventListener("mousedown", (e) => e.preventDefault());
  button("drawings-button", () => (list.hidden ? openList() : closeList()));
  button("drawings-close", () => closeList());

  function openList() {
    list.hidden = false;
    showList().then(() => document.getElementById("drawings-close").focus({ preventScroll: true }));
  }
  function closeList() {
    list.hidden = true;
    const canvas = document.getElementById("screen");
    if (!canvas.hidden) canvas.focus({ preventScroll: true });
  }
  window.addEventListener("keydown", (e) => {
    if (e.key === "Escape" && !list.hidden && !(e.target instanceof HTMLInputElement)) {
      e.preventDefault();
      e.stopImmediatePropagation();
      closeList();
    }
  }, true);

  // A link opened in a tab that shows the page already: offered, the drawing shown stays
  // until the visitor switches.
  window.addEventListener("hashchange", () => {
    const fragment = linkFragment();
    if (fragment === undefined || !started) return;
    if (fragment === null) {
      openLink(null, true);
      return;
    }
    history.replaceState(null, "", location.pathname + location.search);
    showOffer("A link with a drawing was opened here:", "Switch to it", null,
              () => openLink(fragment, true));
  });

  document.addEventListener("dragover", (e) => {
    if (e.dataTransfer?.types.includes("Files")) e.preventDefault();
  });
  document.addEventListener("drop", (e) => {
    const file = e.dataTransfer?.files[0];
    if (!file) return;
    e.preventDefault();
    openFile(file);
  });

  window.addEventListener("pagehide", () => { saveNow(); });
  document.addEventListener("visibilitychange", () => {
    if (document.hidden) saveNow();
  });

  // The line in the bar that offers a drawing: its text, its button, and what it does.
  let offerFor = null;
  function showOffer(what, label, forId, action) {
    document.getElementById("offer-text").textContent = what;
    const cont = document.getElementById("offer-continue");
    cont.textContent = label;
    cont.onclick = (e) => {
      if (e.detail !== 0) cont.blur();
      action();
    };
    offerFor = forId;
    offer.hidden = false;
  }

  let lookedUp = false;  // the storage has been asked for a drawing to offer
  async function offerLast() {
    const last = await lastKept();
    lookedUp = true;
    if (!last) return;
    const whose = last.name !== "" ? `“${last.name}” of ${when(last.updated)}:`
        : last.source === "link" ? `The link's drawing of ${when(last.updated)}:`
        : `Your drawing of ${when(last.updated)}:`;
    showOffer(whose, "Continue it", last.id, () => {
      names.set(last.id, last.name);
      openText(last.text, last.id, last.source);
    });
  }

  return {
    // The program is running: start the drawing a link holds, or a new one and offer the
    // last one kept.
    ready() {
      if (started) return;
      started = true;
      const fragment = linkFragment();
      if (fragment !== undefined) {
        // The visitor's own drawings stay where they were, offered beside the link's.
        openLink(fragment, false).then(() => offerLast());
      } else {
        newDrawing();
        offerLast();
      }
    },
    // The editor's side: the drawing begins, a line of its history comes.
    begin(h, inputs) {
      saveNow();
      header = h;
      lines = inputs.split("\n").filter((l) => l !== "");
      source = opening?.source ?? "own";
      id = opening?.id ?? newId();
      kept = opening?.id != null;
      base = source === "link" && !kept ? lines.length : 0;
      changed(true);
    },
    append(line, settled) {
      lines.push(line.replace(/\n$/, ""));
      changed(settled);
    },
    refused(why) {
      figeditPage.notify("That is not a recording figedit can open (" + why + "); the drawing " +
                         "shown stays as it was.", 12);
    },
    openedBytes() {
      return opened;
    },
    recordingIs(t) {
      recording = t;
    },
    pictureIs(pixels, palette) {
      shownPicture = { pixels, palette };
    },
    // After the editor ended: the same drawing again, or a new one.
    continueIt() {
      openText(text(), kept ? id : null, source);
    },
    startNew() {
      saveNow();
      newDrawing();
    },
    // For the page's tests.
    recording: currentRecording,
    lookedUp: () => lookedUp,
    saveNow,
    openText,
    linkFor,
    showList,
  };
})();
