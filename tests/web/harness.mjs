// What the browser tests share: the command line (--web DIR: the built web
// version; --quillo BIN: the desktop build), the embedded server that serves
// the page (quillo --serve-web DIR --port 0), runs of the desktop build, and
// a runner for one named case with its clean-up.
import {execFileSync, spawn} from "node:child_process";
import {existsSync, mkdtempSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

function argument(name) {
  const i = process.argv.indexOf(name);
  return i > 0 ? process.argv[i + 1] : undefined;
}

export const webDir = argument("--web");
export const quillo = argument("--quillo");
export const caseName = argument("--case");

// Starts the embedded server on a free port; resolves to {url, stop()}.
export function serve(extra = []) {
  const child = spawn(quillo, ["--serve-web", webDir, "--port", "0", ...extra],
                      {stdio: ["ignore", "pipe", "pipe"]});
  return new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("the server did not start:\n" + text)), 10000);
    const read = (chunk) => {
      text += chunk;
      const m = /on (http:\/\/[\d.]+:\d+)\//.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({url: m[1], stop: () => child.kill("SIGTERM")});
      }
    };
    child.stdout.on("data", read);
    child.stderr.on("data", read);
    child.on("exit", (code) => reject(new Error(`the server exited (${code}):\n${text}`)));
  });
}

// A fresh directory removed by the runner at the end.
const cleanups = [];
export function tempDir() {
  const dir = mkdtempSync(join(tmpdir(), "quillo-web-test-"));
  cleanups.push(() => rmSync(dir, {recursive: true, force: true}));
  return dir;
}
export function atEnd(fn) {
  cleanups.push(fn);
}

// The desktop build's standard output for these options, on a fresh data directory.
export function desktop(args) {
  return execFileSync(quillo, [...args, "--data-dir", tempDir()],
                      {encoding: "utf8", stdio: ["ignore", "pipe", "ignore"],
                       env: {...process.env, SDL_VIDEODRIVER: "dummy", SDL_AUDIODRIVER: "dummy"}});
}

export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Runs the case named by --case from cases; exits 0 when it passed, 77
// (skipped) when the web version is not built, 1 when it failed.
export async function run(cases) {
  if (!webDir || !existsSync(join(webDir, "quillo.wasm"))) {
    console.log(`skipped: no web version in ${webDir} (make web builds it)`);
    process.exit(77);
  }
  const fn = cases[caseName];
  if (!fn) {
    console.log(`unknown case ${caseName}; cases: ${Object.keys(cases).join(", ")}`);
    process.exit(2);
  }
  let failed = false;
  const started = Date.now();
  try {
    await fn();
  } catch (e) {
    failed = true;
    console.log(`${caseName}: FAILED: ${e.stack || e}`);
  } finally {
    for (const c of cleanups.reverse()) {
      try {
        await c();
      } catch (e) {
        // clean-up goes on
      }
    }
  }
  if (!failed) console.log(`${caseName}: passed in ${((Date.now() - started) / 1000).toFixed(1)} s`);
  process.exit(failed ? 1 : 0);
}
