// A small DevTools-protocol driver for the system's Chromium (headless), for
// the web version's browser tests and figures. Node 20 with
// --experimental-websocket; nothing but Node's standard library.
//
// launch() starts a Chromium with its own profile directory (a fresh one
// unless a kept one is given) and returns a Page on about:blank; close()
// stops that Chromium and removes a fresh profile.
import {spawn} from "node:child_process";
import {mkdtempSync, readdirSync, readFileSync, rmSync} from "node:fs";
import {tmpdir} from "node:os";
import {join} from "node:path";

const kChromium = process.env.QUILLO_CHROMIUM || "/usr/bin/chromium";

export async function launch({profile = null, width = 640, height = 960, scale = 1,
                              touch = false, webgl = true} = {}) {
  const fresh = !profile;
  const dir = profile || mkdtempSync(join(tmpdir(), "quillo-chromium-"));
  const args = [
    "--headless=new", "--remote-debugging-port=0", `--user-data-dir=${dir}`,
    "--no-first-run", "--no-default-browser-check", "--disable-extensions",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--disable-gpu", "--enable-unsafe-swiftshader", "--use-angle=swiftshader",
    "--autoplay-policy=user-gesture-required", "--mute-audio",
    "--disable-renderer-backgrounding", "--disable-background-timer-throttling",
    "--disable-backgrounding-occluded-windows", `--window-size=${width},${height}`,
    "about:blank",
  ];
  if (process.getuid && process.getuid() === 0) args.unshift("--no-sandbox");
  if (!webgl) args.unshift("--disable-webgl");  // no WebGL context can be created
  // Its own process group: the browser's helper processes (zygote, GPU,
  // renderers) outlive its main process by a moment, and a browser started on
  // the same profile while they hold it can hand its work over to them and
  // exit. close() waits for the whole group.
  const child = spawn(kChromium, args, {stdio: ["ignore", "ignore", "pipe"], detached: true});
  const group = child.pid;
  const killGroup = () => {
    try {
      process.kill(-group, "SIGKILL");
    } catch (e) {
      // already gone
    }
  };
  process.on("exit", killGroup);
  child.stderr.on("data", (chunk) => {
    child.stderrTail = ((child.stderrTail || "") + chunk).slice(-4000);
  });
  const endpoint = await new Promise((resolve, reject) => {
    let text = "";
    const timer = setTimeout(() => reject(new Error("chromium did not start:\n" + text)), 30000);
    child.stderr.on("data", (chunk) => {
      text += chunk;
      const m = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve(m[1]);
      }
    });
    child.on("exit", (code) => reject(new Error(`chromium exited (${code}):\n${text}`)));
  });
  if (process.env.QUILLO_TEST_VERBOSE) {
    child.stderr.on("data", (chunk) => process.stdout.write("chromium: " + chunk));
    child.on("exit", (code, signal) => console.log(`chromium exited: ${code} ${signal}`));
  }
  const port = new URL(endpoint).port;
  let target = null;
  for (let i = 0; i < 50 && !target; ++i) {
    const list = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
    target = list.find((t) => t.type === "page");
    if (!target) await sleep(100);
  }
  const page = new Page(child, dir, fresh, killGroup);
  await page._connect(target.webSocketDebuggerUrl);
  await page.send("Runtime.enable");
  await page.send("Log.enable");
  await page.send("Page.enable");
  await page.send("Emulation.setDeviceMetricsOverride",
                  {width, height, deviceScaleFactor: scale, mobile: touch});
  if (touch) await page.send("Emulation.setTouchEmulationEnabled", {enabled: true, maxTouchPoints: 5});
  return page;
}

// True while a process of the group runs (one that exited but was not yet
// reaped holds nothing).
function groupAlive(group) {
  for (const name of readdirSync("/proc")) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, "utf8");
    } catch (e) {
      continue;
    }
    // pid (comm) state ppid pgrp ...
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    if (Number(fields[2]) === group && fields[0] !== "Z") return true;
  }
  return false;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

export class Page {
  constructor(child, dir, fresh, killGroup) {
    this.child = child;
    this.killGroup = killGroup;
    this.dir = dir;
    this.fresh = fresh;
    this.nextId = 1;
    this.waiting = new Map();
    this.listeners = [];
    this.console = [];  // {level, text}
  }

  _connect(url) {
    this.ws = new WebSocket(url);
    this.ws.onmessage = (event) => {
      const msg = JSON.parse(event.data);
      if (msg.id && this.waiting.has(msg.id)) {
        const {resolve, reject} = this.waiting.get(msg.id);
        this.waiting.delete(msg.id);
        if (msg.error) reject(new Error(msg.error.message));
        else resolve(msg.result);
      } else if (msg.method) {
        this._event(msg.method, msg.params);
      }
    };
    this.ws.onclose = () => {
      for (const {reject} of this.waiting.values()) reject(new Error("the browser went away"));
      this.waiting.clear();
    };
    return new Promise((resolve, reject) => {
      this.ws.onopen = resolve;
      this.ws.onerror = reject;
    });
  }

  _event(method, params) {
    if (method === "Runtime.consoleAPICalled") {
      const text = params.args.map((a) => (a.value !== undefined ? String(a.value) : a.description || "")).join(" ");
      this.console.push({level: params.type, text});
    } else if (method === "Runtime.exceptionThrown") {
      const d = params.exceptionDetails;
      this.console.push({level: "error", text: "exception: " + (d.exception?.description || d.text)});
    } else if (method === "Log.entryAdded") {
      this.console.push({level: params.entry.level, text: params.entry.text + " " + (params.entry.url || "")});
    }
    for (const l of this.listeners) l(method, params);
  }

  send(method, params = {}) {
    // A socket that closed drops what it is given: nothing would answer.
    if (this.ws.readyState !== WebSocket.OPEN)
      return Promise.reject(new Error("the browser went away (before " + method + ")"));
    const id = this.nextId++;
    this.ws.send(JSON.stringify({id, method, params}));
    return new Promise((resolve, reject) => this.waiting.set(id, {resolve, reject}));
  }

  async goto(url) {
    const loaded = new Promise((resolve) => {
      const l = (method) => {
        if (method === "Page.loadEventFired") {
          this.listeners.splice(this.listeners.indexOf(l), 1);
          resolve();
        }
      };
      this.listeners.push(l);
    });
    await this.send("Page.navigate", {url});
    await loaded;
  }

  // The value of a JavaScript expression in the page (promises are awaited).
  async eval(expression, timeoutMs = 10000) {
    let timer;
    const late = new Promise((_, reject) => {
      timer = setTimeout(() => reject(new Error("the page did not answer: " + expression)), timeoutMs);
    });
    const r = await Promise.race([
      this.send("Runtime.evaluate", {expression, awaitPromise: true, returnByValue: true}), late,
    ]).finally(() => clearTimeout(timer));
    if (r.exceptionDetails)
      throw new Error("in the page: " + (r.exceptionDetails.exception?.description || r.exceptionDetails.text));
    return r.result.value;
  }

  // Waits until expression is truthy; returns its value.
  async waitFor(expression, timeoutMs = 30000, what = expression) {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const v = await this.eval(expression).catch((e) => {
        if (process.env.QUILLO_TEST_VERBOSE) console.log("eval: " + e.message);
        return undefined;
      });
      if (v) return v;
      if (this.child.exitCode !== null || this.child.signalCode !== null)
        throw new Error(`the browser exited (${this.child.exitCode ?? this.child.signalCode}) while ` +
                        `waiting for ${what}; it said:\n${this.child.stderrTail || ""}`);
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
      await sleep(50);
    }
  }

  // A touch (down, then up) at CSS pixel x, y.
  async tap(x, y) {
    const point = [{x, y, id: 1}];
    await this.send("Input.dispatchTouchEvent", {type: "touchStart", touchPoints: point});
    await sleep(60);
    await this.send("Input.dispatchTouchEvent", {type: "touchEnd", touchPoints: []});
  }

  async click(x, y) {
    for (const type of ["mousePressed", "mouseReleased"])
      await this.send("Input.dispatchMouseEvent", {type, x, y, button: "left", clickCount: 1});
  }

  async key(code, key, keyCode) {
    for (const type of ["keyDown", "keyUp"])
      await this.send("Input.dispatchKeyEvent", {type, code, key, windowsVirtualKeyCode: keyCode});
  }

  // PNG bytes of the viewport.
  async screenshot() {
    const r = await this.send("Page.captureScreenshot", {format: "png"});
    return Buffer.from(r.data, "base64");
  }

  errors() {
    return this.console.filter((m) => m.level === "error");
  }

  async close() {
    try {
      await this.send("Browser.close");
    } catch (e) {
      // already gone
    }
    await new Promise((resolve) => {
      if (this.child.exitCode !== null) return resolve();
      const timer = setTimeout(() => {
        this.child.kill("SIGKILL");
        resolve();
      }, 5000);
      this.child.on("exit", () => {
        clearTimeout(timer);
        resolve();
      });
    });
    // Then its helpers: until the last of the group is gone (or killed), the
    // profile is not free for the next browser.
    const alive = () => groupAlive(this.child.pid);
    for (let i = 0; i < 100 && alive(); ++i) await sleep(50);
    if (alive()) this.killGroup();
    for (let i = 0; i < 20 && alive(); ++i) await sleep(50);
    // A lock left by a browser that was killed names a process that is gone;
    // the next browser would take the profile for another machine's.
    rmSync(join(this.dir, "SingletonLock"), {force: true});
    if (this.fresh) rmSync(this.dir, {recursive: true, force: true});
  }
}
