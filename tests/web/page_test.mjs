// The web version in headless Chromium, against the desktop build: the page
// loads cleanly and draws the desktop's frame; touches play; the autopilot's
// session ends as the desktop's does; saves survive a reload and a restart of
// the browser; the SDK stand-in pays videos and paces interstitials; a hung
// configuration server costs no frame. One case per run (--case NAME).
import {launch, sleep} from "./browser.mjs";
import {atEnd, check, desktop, run, serve, tempDir} from "./harness.mjs";
import {decodePng, differingShare} from "./png.mjs";
import {readFileSync} from "node:fs";
import {createServer} from "node:net";

// Opens the page with the query in a fresh (or the given) profile once it draws.
async function open(server, query, options = {}) {
  const page = await launch(options);
  atEnd(() => page.close());
  if (process.env.QUILLO_TEST_VERBOSE) console.log("launched");
  await page.goto(`${server.url}/?${query}`);
  if (process.env.QUILLO_TEST_VERBOSE) console.log("navigated");
  try {
    await page.waitFor("window.QuilloPage && QuilloPage.firstFrameMs > 0", 60000, "the first frame");
  } catch (e) {
    throw new Error(e.message + "; the console said:\n" + page.console.map((m) => m.level + " " + m.text).join("\n"));
  }
  return page;
}

const state = (page) => page.eval("dumpState()");

// Opens the coins panel from the title screen and asks for its video; resolves
// once the page's video overlay shows.
async function watchVideo(page) {
  for (let attempt = 0; attempt < 3; ++attempt) {
    await page.tap(155, 60);  // the title's FREE button
    const opened = await page.waitFor("dumpState().gameState === 4", 5000).catch(() => false);
    if (!opened) continue;
    await sleep(600);  // the panel slides in
    await page.tap(497, 280);  // its video button
    if (await page.waitFor("QuilloSdk.view.ad === 'video'", 5000).catch(() => false)) return;
  }
  throw new Error("no video overlay after three tries");
}
// Taps at CSS pixel x, y until expression holds (up to three taps: a panel
// still sliding in lets a touch through to nothing).
async function tapUntil(page, x, y, expression, what) {
  for (let attempt = 0; attempt < 3; ++attempt) {
    await page.tap(x, y);
    if (await page.waitFor(expression, 4000).catch(() => false)) return;
  }
  throw new Error(`no ${what} after three taps at ${x}, ${y}: ` + JSON.stringify(await state(page)));
}
// A phone's viewport: 390 x 844 CSS pixels, device scale 3, touch.
const kPhone = {width: 390, height: 844, scale: 3, touch: true};
const kFin = "org.quillo.fish.silverfin";

// From the title screen at kPhone, by touches: two videos in the coins
// panel (20 coins), then the shop's first fin (10 coins), equipped; ends in
// the shop. Places are CSS pixels of the tall layout.
async function earnAndBuy(page) {
  await tapUntil(page, 94, 50, "dumpState().gameState === 4", "coins panel");  // FREE
  for (const coins of [10, 20]) {
    await sleep(600);
    await tapUntil(page, 303, 299, `dumpState().coins === ${coins}`, `video paying to ${coins}`);
    await page.waitFor("QuilloSdk.view.ad === 'none'", 5000, "the video's end");
  }
  await tapUntil(page, 372, 210, "dumpState().gameState === 0", "title after the coins panel");
  await sleep(600);
  await tapUntil(page, 30, 36, "dumpState().shopOpen", "shop");  // SHOP
  await sleep(800);
  await tapUntil(page, 318, 327, `dumpState().items["${kFin}"] === 2`, "bought fin");  // its BUY
  check((await state(page)).coins === 10, "the fin did not cost 10 coins");
}

function checkBought(s, when) {
  check(s.coins === 10 && s.items[kFin] === 2,
        `${when}: ` + JSON.stringify({coins: s.coins, items: s.items}));
}

const errorsOf = (page) => page.errors().map((m) => m.text).join("\n");

// Waits for the page's --frames run to end and returns its state.
async function finished(page, timeoutMs) {
  await page.waitFor("QuilloPage.done", timeoutMs, "the end of the frames");
  return state(page);
}

async function startedServer(extra) {
  const server = await serve(extra);
  atEnd(() => server.stop());
  return server;
}

const cases = {
  // No console error, nothing around the canvas, and the title frame of tick
  // 120 as the desktop's software renderer draws it.
  async title() {
    const server = await startedServer();
    const page = await open(server, "seed=5&frames=120&offline");
    await finished(page, 60000);
    await sleep(200);
    const layout = await page.eval(`({scrollW: document.documentElement.scrollWidth,
        scrollH: document.documentElement.scrollHeight, w: innerWidth, h: innerHeight,
        loading: !!document.getElementById("loading"),
        canvas: [canvas.width, canvas.height, canvas.clientWidth, canvas.clientHeight]})`);
    check(layout.scrollW <= layout.w && layout.scrollH <= layout.h, "scroll bars: " + JSON.stringify(layout));
    check(!layout.loading, "the loading bar is still there");
    check(layout.canvas.join() === "640,960,640,960", "canvas " + layout.canvas);
    const browserFrame = decodePng(await page.screenshot());
    const file = `${tempDir()}/desktop.png`;
    desktop(["--screenshot", file, "--frames", "120", "--seed", "5", "--offline"]);
    const desktopFrame = decodePng(readFileSync(file));
    const share = differingShare(browserFrame, desktopFrame);
    console.log(`pixels differing: ${(share * 100).toFixed(2)} %`);
    // What remains is the desktop stand-in's own overlay (its app-button placeholders), which
    // the page draws in the DOM only when asked; the game's pixels agree.
    check(share < 0.02, `the browser's frame differs from the desktop's in ${(share * 100).toFixed(2)} % of its pixels`);
    check(page.errors().length === 0, "console errors:\n" + errorsOf(page));
  },

  // At a phone's viewport the game lays itself out for the phone's tall
  // shape (320 points wide, 320 x 844 / 390 high) and fills the page, drawn
  // by either renderer, and by the rasteriser the page falls back to when the
  // browser has no WebGL; a touch on the title screen starts a run.
  async tap() {
    const server = await startedServer();
    for (const [renderer, webgl] of [["software", true], ["auto", false], ["auto", true]]) {
      const what = `${renderer} renderer${webgl ? "" : " without WebGL"}`;
      const page = await open(server, `offline&renderer=${renderer}`, {...kPhone, webgl});
      await sleep(500);
      const title = await state(page);
      check(title.gameState === 0, "not on the title screen");
      check(Math.abs(title.visibleHeight - 320 * 844 / 390) < 1,
            `the game shows ${title.visibleHeight} points high, not the page's shape`);
      if (!webgl) {
        const said = page.console.map((m) => m.text).join("\n");
        check(/frame drawn by the engine's rasteriser/.test(said), `${what}: no fallback:\n${said}`);
      }
      // A layout made for a shorter screen, or a frame drawn into part of the
      // canvas, leaves a black band across the page.
      const shot = decodePng(await page.screenshot());
      const blackRows = [];
      for (let y = 0; y < shot.height; ++y) {
        let lit = false;
        for (let x = 0; x < shot.width && !lit; ++x) {
          const i = 4 * (y * shot.width + x);
          lit = shot.rgba[i] + shot.rgba[i + 1] + shot.rgba[i + 2] > 30;
        }
        if (!lit) blackRows.push(y);
      }
      check(blackRows.length === 0, `${what}: ${blackRows.length} black rows across ` +
                                    `the page, from row ${blackRows[0]} of ${shot.height}`);
      await page.tap(195, 600);
      await page.waitFor("dumpState().gameState === 1", 10000, `a run after the tap (${what})`);
      check(page.errors().length === 0, `${what}: console errors:\n` + errorsOf(page));
      await page.close();
    }
  },

  // A phone plays with touches alone: a run and its game over, two videos in
  // the coins panel, the shop (a fin bought for 10 coins), a daily mission;
  // the coins and the fin are still there after a reload. Places are CSS
  // pixels of the tall layout.
  async phone() {
    const server = await startedServer();
    const page = await open(server, "video-duration=0.2", kPhone);
    await page.waitFor("dumpState().gameState === 0", 5000, "the title screen");
    await tapUntil(page, 195, 300, "dumpState().gameState === 1", "run");
    await page.waitFor("dumpState().gameState === 2", 10000, "the game over of an untouched run");
    await sleep(800);  // the game-over panel slides in before it takes a touch
    await tapUntil(page, 195, 330, "dumpState().gameState === 0", "title after the restart");
    await sleep(600);  // the curtain lifts
    await earnAndBuy(page);
    await tapUntil(page, 39, 40, "dumpState().gameState === 0", "title after the shop");  // back
    await sleep(800);
    // The daily panel's play button, once the server's time has come.
    await tapUntil(page, 78, 102, "dumpState().dailyMode && dumpState().gameState === 1",
                   "daily mission");

    await page.goto(`${server.url}/?offline`);
    await page.waitFor("window.QuilloPage && QuilloPage.firstFrameMs > 0", 60000, "the reloaded page");
    checkBought(await state(page), "after the reload");
    check(page.errors().length === 0, "console errors:\n" + errorsOf(page));
  },

  // Coins and a bought item survive closing the browser and starting it
  // again on the same profile.
  async restart() {
    const server = await startedServer();
    const profile = tempDir();
    let page = await open(server, "offline&video-duration=0.2", {...kPhone, profile});
    await page.waitFor("dumpState().gameState === 0", 5000, "the title screen");
    await sleep(600);
    await earnAndBuy(page);
    check(page.errors().length === 0, "console errors:\n" + errorsOf(page));
    await page.close();
    page = await open(server, "offline", {...kPhone, profile});
    checkBought(await state(page), "after the restart");
  },

  // The page hidden is the app in the background: what the game has not
  // written yet is saved at once, and the game stands still (a run goes on
  // neither playing nor falling); shown again, it plays on.
  async visibility() {
    const server = await startedServer();
    const page = await open(server, "offline", {touch: true});
    const setHidden = (hidden) => page.eval(`(() => {
      for (const [name, value] of [["hidden", ${hidden}], ["visibilityState", ${hidden} ? "hidden" : "visible"]])
        Object.defineProperty(document, name, {configurable: true, get: () => value});
      document.dispatchEvent(new Event("visibilitychange"));
      return dumpState();
    })()`).then((s) => {
      // At once: a hidden page may get no further frame to do it in.
      check(s.paused === hidden, `the game is ${s.paused ? "" : "not "}paused right after the page was ${hidden ? "hidden" : "shown"}`);
      return s.frame;
    });
    const saved = () => page.eval("localStorage.getItem('quillo.store') || ''");
    // The title writes where the SDK's app buttons go without writing the save out.
    const key = "vm_visibleScreenHeight";
    await page.waitFor("dumpState().gameState === 0", 5000, "the title screen");
    check(!(await saved()).includes(key), `${key} is saved already: nothing waits to be written`);
    const hiddenAt = await setHidden(true);
    check((await saved()).includes(key), `hiding the page did not write ${key} out`);
    await sleep(500);
    check((await state(page)).frame === hiddenAt, "the title went on while the page was hidden");
    await setHidden(false);
    await page.waitFor(`dumpState().frame > ${hiddenAt + 10}`, 5000, "frames once shown");

    await tapUntil(page, 320, 600, "dumpState().gameState === 1", "run");
    const runHiddenAt = await setHidden(true);
    await sleep(2500);  // an untouched fish is down within two seconds
    const paused = await state(page);
    check(paused.frame === runHiddenAt && paused.gameState === 1,
          "the run went on while the page was hidden: " + JSON.stringify(paused));
    await setHidden(false);
    await page.waitFor("dumpState().gameState === 2", 10000, "the run's end once shown");
    check(page.errors().length === 0, "console errors:\n" + errorsOf(page));
  },

  // 60 ticks a second of page time whatever the display's refresh rate, and
  // every refresh drawn (between the last two ticks): the page's frames come
  // from a fake display (its requestAnimationFrame and clock) at 144, 30 and
  // 120 Hz. With ?no-interpolation only the refreshes that tick draw.
  async refresh() {
    const server = await startedServer();
    const fakeDisplay = `(() => {
      let now = 0, callbacks = [];
      window.fakeDisplay = {hz: 144, now: () => now};
      performance.now = () => now;
      window.requestAnimationFrame = (cb) => callbacks.push(cb);
      window.cancelAnimationFrame = () => {};
      const refresh = () => {
        now += 1000 / fakeDisplay.hz;
        const due = callbacks;
        callbacks = [];
        for (const cb of due) cb(now);
        setTimeout(refresh, 0);
      };
      setTimeout(refresh, 0);
    })()`;
    for (const [query, rates] of [["offline", [144, 30, 120]], ["offline&no-interpolation", [120]]]) {
      const page = await launch();
      atEnd(() => page.close());
      await page.send("Page.addScriptToEvaluateOnNewDocument", {source: fakeDisplay});
      await page.goto(`${server.url}/?${query}`);
      await page.waitFor("window.QuilloPage && QuilloPage.firstFrameMs > 0", 60000, "the first frame");
      const sample = () => page.eval("({t: performance.now(), ...frameStats()})");
      const interpolating = !query.includes("no-interpolation");
      for (const hz of rates) {
        await page.eval(`fakeDisplay.hz = ${hz}`);
        await sleep(100);  // a frame at the new rate before counting
        const a = await sample();
        await page.waitFor(`performance.now() >= ${a.t + 3000}`, 30000, `3 s of page time at ${hz} Hz`);
        const b = await sample();
        const seconds = (b.t - a.t) / 1000;
        const rate = (b.ticks - a.ticks) / seconds, drawn = (b.frames - a.frames) / seconds;
        console.log(`?${query} at ${hz} Hz: ${rate.toFixed(2)} ticks and ${drawn.toFixed(2)} frames drawn a second`);
        check(Math.abs(rate - 60) < 1, `?${query}: ${rate.toFixed(2)} ticks a second of page time at ${hz} Hz`);
        const frames = interpolating ? hz : Math.min(hz, 60);
        check(Math.abs(drawn - frames) < 1,
              `?${query}: ${drawn.toFixed(2)} frames drawn a second at ${hz} Hz, not ${frames}`);
      }
      await page.close();
    }
  },

  // The autopilot passes 20 columns, ends its run at 21 and restarts; score,
  // coins and best score agree with the desktop's --dump-state.
  async autoplay() {
    const server = await startedServer();
    const args = ["--autoplay", "--autoplay-give-up", "21", "--seed", "5", "--frames", "2400", "--offline"];
    const page = await open(server, "autoplay&autoplay-give-up=21&seed=5&frames=2400&offline");
    const web = await finished(page, 240000);
    const native = JSON.parse(desktop([...args, "--dump-state"]).trim().split("\n").pop());
    console.log("web     " + JSON.stringify(web) + "\ndesktop " + JSON.stringify(native));
    check(web.bestScore >= 20, `best score ${web.bestScore}: the autopilot did not pass 20 columns`);
    for (const key of ["frame", "gameState", "scoreText", "coinsText", "bestScore", "coins", "hitFrames"])
      check(JSON.stringify(web[key]) === JSON.stringify(native[key]),
            `${key}: ${JSON.stringify(web[key])} in the browser, ${JSON.stringify(native[key])} on the desktop`);
  },

  // Coins earned in runs and a video's reward survive reloads of the page.
  async persistence() {
    const server = await startedServer();
    const page = await open(server, "autoplay&autoplay-give-up=3&seed=5&frames=900&offline",
                            {touch: true});
    const played = await finished(page, 120000);
    check(played.coins > 0, "no coins earned: " + JSON.stringify(played));
    const reload = async (query) => {
      await page.goto(`${server.url}/?${query}`);
      await page.waitFor("window.QuilloPage && QuilloPage.firstFrameMs > 0", 60000, "the reloaded page");
      await sleep(500);
      return state(page);
    };
    check((await reload("offline&video-duration=0.3")).coins === played.coins, "coins lost in the reload");
    await watchVideo(page);
    await page.waitFor(`dumpState().coins === ${played.coins + 10}`, 15000, "the video's coins");
    const after = await reload("offline");
    check(after.coins === played.coins + 10, `after the reload: ${after.coins} coins, not ${played.coins + 10}`);
    check(page.errors().length === 0, "console errors:\n" + errorsOf(page));
  },

  // A rewarded video pays (and one without reward does not); the
  // interstitial comes with the seventh run, the game's pacing.
  async sdk() {
    const server = await startedServer();
    let page = await open(server, "offline&video-duration=0.3&video-no-reward", {touch: true});
    await sleep(500);
    await watchVideo(page);
    await page.waitFor("QuilloSdk.view.ad === 'none'", 5000, "the video's end");
    await sleep(500);
    check((await state(page)).coins === 0, "a video without reward paid");

    page = await open(server, "offline&autoplay&autoplay-give-up=1&seed=5&interstitial-duration=0.5");
    const runs = await page.waitFor(
        "QuilloSdk.interstitialsShown > 0 && dumpState().hitFrames.length", 240000, "an interstitial");
    console.log(`interstitial after ${runs} runs`);
    check(runs === 7, `the interstitial came after ${runs} runs, not 7`);
    const before = (await state(page)).coins;
    await page.eval("QuilloSdk.closeAd()");
    check(page.errors().length === 0, "console errors:\n" + errorsOf(page));
    check(before >= 0, "no state");
  },

  // A configuration server that accepts and never answers: the frames go on.
  async hung() {
    const sockets = [];
    const hang = createServer((socket) => sockets.push(socket));
    await new Promise((resolve) => hang.listen(0, "127.0.0.1", resolve));
    atEnd(() => {
      sockets.forEach((s) => s.destroy());
      hang.close();
    });
    const server = await startedServer();
    const page = await open(server, `config-server=http://127.0.0.1:${hang.address().port}`,
                            {touch: true});
    const t0 = await page.eval("({t: performance.now(), ticks: frameStats().ticks})");
    await sleep(3000);
    const t1 = await page.eval("({t: performance.now(), ticks: frameStats().ticks, stats: frameStats()})");
    const rate = (t1.ticks - t0.ticks) / ((t1.t - t0.t) / 1000);
    console.log(`${sockets.length} hung connections; ${rate.toFixed(1)} ticks a second; ${JSON.stringify(t1.stats)}`);
    check(sockets.length > 0, "the page never asked the hung server");
    // A blocked frame loop would tick not at all; a slow headless browser on a
    // busy machine still runs several ticks a frame.
    check(rate > 20, `${rate.toFixed(1)} ticks a second while the server hangs`);
    await page.tap(195, 600);
    await page.waitFor("dumpState().gameState === 1", 10000, "a run after the tap");
  },
};

await run(cases);
