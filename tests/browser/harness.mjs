// What the page's tests and its screenshot share: a static server for the built page on
// 127.0.0.1, and the system's Chromium started headless by playwright-core with a fresh
// profile (no browser download, no network of its own).
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const pageDir = path.resolve(process.env.FIGEDIT_PAGE_DIR ??
                                    path.join(here, "../../build-wasm/page"));
const browserPath = process.env.FIGEDIT_CHROMIUM ?? "/usr/bin/chromium";

const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml", ".png": "image/png" };

// Serves pageDir; resolves to { url, close }.
export async function servePage() {
  if (!fs.existsSync(path.join(pageDir, "figedit.wasm"))) {
    throw new Error(`no page built in ${pageDir} (web/build.sh builds it)`);
  }
  const server = http.createServer((req, res) => {
    const name = new URL(req.url, "http://localhost").pathname.replace(/^\/$/, "/index.html");
    const file = path.join(pageDir, path.normalize(name));
    if (!file.startsWith(pageDir + path.sep) || !fs.existsSync(file)) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
    fs.createReadStream(file).pipe(res);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    close: () => new Promise((resolve) => server.close(resolve)),
  };
}

// A browser context in a fresh profile; resolves to { context, close }. `options` go to the
// context (deviceScaleFactor, hasTouch, isMobile).
export async function launchChromium(viewport = { width: 1000, height: 700 }, options = {}) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "figedit-chromium-"));
  const context = await chromium.launchPersistentContext(userDataDir, {
    executablePath: browserPath,
    headless: true,
    // Chromium's sandbox cannot start as root (playwright then adds --no-sandbox); anyone
    // else keeps it.
    chromiumSandbox: process.getuid?.() !== 0,
    args: ["--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
    viewport,
    ...options,
  });
  return {
    context,
    close: async () => {
      await context.close();
      fs.rmSync(userDataDir, { recursive: true, force: true });
    },
  };
}
