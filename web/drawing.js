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
  const KEEP = 10;  // drawings kept in the browser's storage, the most recent ones

  let header = "";
  let lines = [];  // the history's lines (inputs, undo, redo), each without its line break
  let id = null;  // the drawing's key in the storage
  let kept = false;  // the storage holds this drawing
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

  // Something worth keeping: a key, or a button pressed.
  function hasAction() {
    return lines.some((l) => / key /.test(l) || /^\d+ mouse [1-7] /.test(l));
  }

  // ---- the browser's storage

  let dbPromise = null;
  function db() {
    dbPromise ??= new Promise((resolve, reject) => {
      const request = indexedDB.open("figedit", 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore("drawings", { keyPath: "id" }).createIndex("updated", "updated");
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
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

  async function saveNow() {
    clearTimeout(saveTimer);
    saveTimer = 0;
    if (!id || (!kept && !hasAction())) return;
    const record = { id, text: text(), updated: Date.now() };
    try {
      await done((await store("readwrite")).put(record));
      kept = true;
      const all = await done((await store("readonly")).index("updated").getAllKeys());
      if (all.length > KEEP) {
        const drawings = await store("readwrite");
        for (const old of all.slice(0, all.length - KEEP)) drawings.delete(old);
      }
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
      const drawings = await store("readonly");
      const all = await done(drawings.index("updated").getAll());
      return all.reverse().find((r) => r.id !== id) ?? null;
    } catch (e) {
      storageFailed(e);
      return null;
    }
  }

  // ---- opening

  function openText(source, keepId) {
    const bytes = new TextEncoder().encode(source);
    if (bytes.length > MAX_BYTES) {
      figeditPage.notify("That recording is larger than 64 MB; figedit opens none so large.");
      return false;
    }
    saveNow();
    opened = bytes;
    const ok = Module._figedit_open() !== 0;
    opened = new Uint8Array(0);
    if (ok && keepId) {
      id = keepId;
      kept = true;
    }
    if (ok) offer.hidden = true;
    return ok;
  }

  async function openFile(file) {
    if (file.size > MAX_BYTES) {
      figeditPage.notify(`${file.name} is larger than 64 MB; figedit opens no recording so large.`);
      return;
    }
    if (openText(await file.text())) figeditPage.notify(`Opened ${file.name}.`, 4);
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

  async function openLink(fragment) {
    try {
      const bytes = await pipe(fromBase64Url(fragment), new DecompressionStream("deflate"), MAX_BYTES);
      const source = new TextDecoder().decode(bytes);
      if (!openText(source)) newDrawing();
    } catch (e) {
      figeditPage.notify("The link does not hold a drawing figedit can open (" + e.message +
                         "); a new drawing is started.");
      newDrawing();
    }
    // A reload continues from the storage, not from the link.
    history.replaceState(null, "", location.pathname + location.search);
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

  function downloadRecording() {
    download(new Blob([currentRecording()], { type: "text/plain" }), `figedit-${stamp()}.rec`);
  }

  // ---- the bar's buttons, the offer, the share panel, dropping a file

  function button(idName, action) {
    const b = document.getElementById(idName);
    b.addEventListener("mousedown", (e) => e.preventDefault());
    b.addEventListener("click", (e) => {
      b.blur();
      action(e);
    });
  }

  button("open", () => fileInput.click());
  fileInput.addEventListener("change", () => {
    const file = fileInput.files[0];
    fileInput.value = "";
    if (file) openFile(file);
  });
  button("save", downloadRecording);
  button("png", () => {
    figeditPage.frameCanvas().toBlob((blob) => download(blob, `figedit-${stamp()}.png`), "image/png");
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

  async function offerLast() {
    const last = await lastKept();
    if (!last) return;
    const when = new Date(last.updated).toLocaleString(undefined,
                                                        { dateStyle: "short", timeStyle: "short" });
    document.getElementById("offer-text").textContent = `Your drawing of ${when} is kept:`;
    const cont = document.getElementById("offer-continue");
    cont.onclick = () => {
      cont.blur();
      openText(last.text, last.id);
    };
    offer.hidden = false;
  }

  return {
    // The program is running: start the drawing a link holds, or a new one and offer the
    // last one kept.
    ready() {
      if (started) return;
      started = true;
      const fragment = location.hash.match(/^#r=([A-Za-z0-9_-]+)$/);
      if (fragment) {
        openLink(fragment[1]);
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
      id = newId();
      kept = false;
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
    // After the editor ended: the same drawing again, or a new one.
    continueIt() {
      openText(text(), id);
    },
    startNew() {
      saveNow();
      newDrawing();
    },
    // For the page's tests.
    recording: currentRecording,
    saveNow,
    openText,
    linkFor,
  };
})();
