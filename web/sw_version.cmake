# Writes sw.js into the page's folder with a version that is a digest of the page's files, so
# a new build of any of them is a new cache. Run with -DPAGE_DIR=... -DSOURCE=sw.js.in.
set(digests "")
foreach(file index.html page.js drawing.js figedit.js figedit.wasm manifest.webmanifest icon.svg
             icon-192.png icon-512.png apple-touch-icon.png)
  file(MD5 "${PAGE_DIR}/${file}" digest)
  string(APPEND digests "${digest}")
endforeach()
string(MD5 version "${digests}")
string(SUBSTRING "${version}" 0 16 FIGEDIT_PAGE_VERSION)
configure_file("${SOURCE}" "${PAGE_DIR}/sw.js" @ONLY)
