// The web version's figures, in headless Chromium: the download (the .wasm,
// .js and .data files, raw and gzipped), the time to the first frame (the
// page's QuilloPage.firstFrameMs over fresh launches), the CPU time of each
// frame over an autopilot session (the page's frameStats(): performance.now
// around each frame) and the wasm heap at its end (it only grows, so that is
// its peak).
//
//   node --experimental-websocket scripts/web-figures.mjs [WEB_DIR [QUILLO]]
//     (defaults: build-web and build/quillo; QUILLO serves the page)
//   FIGURES_FRAMES=3600 FIGURES_LAUNCHES=5 FIGURES_VIEWPORT=640x960x1 change the runs;
//   FIGURES_QUERY=renderer=software adds to the autopilot page's query.
import {spawn} from "node:child_process";
import {readFileSync} from "node:fs";
import {join} from "node:path";
import {gzipSync} from "node:zlib";

import {launch} from "../tests/web/browser.mjs";

const webDir = process.argv[2] || "build-web";
const quillo = process.argv[3] || "build/quillo";
const frames = Number(process.env.FIGURES_FRAMES || 3600);
const launches = Number(process.env.FIGURES_LAUNCHES || 5);
const [width, height, scale] = (process.env.FIGURES_VIEWPORT || "640x960x1").split("x").map(Number);
const viewport = {width, height, scale, touch: scale > 1};
const extraQuery = process.env.FIGURES_QUERY ? "&" + process.env.FIGURES_QUERY : "";

const kb = (n) => `${(n / 1024).toFixed(0)} KB`;
let total = 0, totalGz = 0;
for (const name of ["quillo.wasm", "quillo.js", "quillo.data"]) {
  const bytes = readFileSync(join(webDir, name));
  const gz = gzipSync(bytes, {level: 9}).length;
  total += bytes.length;
  totalGz += gz;
  console.log(`${name.padEnd(12)} ${kb(bytes.length).padStart(8)}  gzipped ${kb(gz).padStart(8)}`);
}
console.log(`${"total".padEnd(12)} ${kb(total).padStart(8)}  gzipped ${kb(totalGz).padStart(8)}`);

const server = spawn(quillo, ["--serve-web", webDir, "--port", "0"], {stdio: ["ignore", "pipe", "pipe"]});
const url = await new Promise((resolve, reject) => {
  let text = "";
  const read = (chunk) => {
    text += chunk;
    const m = /on (http:\/\/[\d.]+:\d+)\//.exec(text);
    if (m) resolve(m[1]);
  };
  server.stdout.on("data", read);
  server.stderr.on("data", read);
  server.on("exit", (code) => reject(new Error(`the server exited (${code}): ${text}`)));
});

try {
  const firsts = [];
  for (let i = 0; i < launches; ++i) {
    const page = await launch(viewport);
    await page.goto(`${url}/?offline&seed=5`);
    firsts.push(await page.waitFor("window.QuilloPage && QuilloPage.firstFrameMs", 60000, "the first frame"));
    await page.close();
  }
  firsts.sort((a, b) => a - b);
  console.log(`first frame  median ${firsts[firsts.length >> 1].toFixed(0)} ms over ${launches} launches ` +
              `(${firsts.map((t) => t.toFixed(0)).join(", ")} ms after navigation)`);

  const page = await launch(viewport);
  await page.goto(`${url}/?offline&seed=5&autoplay&frames=${frames}${extraQuery}`);
  await page.waitFor("window.QuilloPage && QuilloPage.done", frames * 100, "the end of the frames");
  const stats = await page.eval("frameStats()");
  const heap = await page.eval("Module.HEAP8.length");
  const played = await page.eval("dumpState()");
  await page.close();
  console.log(`frames       ${stats.frames} drawn, ${stats.ticks} ticks at ${width}x${height} scale ${scale}: ` +
              `CPU median ${stats.medianMs.toFixed(2)} ms, p99 ${stats.p99Ms.toFixed(2)} ms, ` +
              `max ${stats.maxMs.toFixed(2)} ms (score ${played.scoreText}, ${played.columnsGenerated} columns)`);
  console.log(`wasm heap    ${(heap / 1048576).toFixed(1)} MB at the end (its peak)`);
} finally {
  server.kill("SIGTERM");
}
