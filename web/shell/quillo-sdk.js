// The platform SDK stand-in of the web page: the other end of the game's
// message bridge, speaking the same envelopes as the desktop stand-in
// ({"calling_method_name": name, "calling_method_params": params}). The game
// hands it envelopes through QuilloSdk.onEnvelope(text) and direct calls
// through QuilloSdk.call(method, argsJson); it answers only with envelopes,
// posted back through the exported quillo_post_envelope.
//
// What a player sees is drawn in the page over the canvas: the interstitial
// and rewarded-video overlays (with a close button), the banner, alerts,
// toasts (local notifications that came due) and leaderboards. The player's
// best scores, the friends' entries and the scheduled notifications live in
// the browser's local storage ("quillo.sdk"); analytics events go to the
// console. Settings come from the page's query string, with the names of the
// desktop options: no-ads, video-no-reward, banner=PX, friends=LIST, and the
// stand-in's timings (interstitial-duration, video-duration,
// interstitial-load-delay, can-show-ads-delay, alert-duration, in seconds).
"use strict";

(function () {
  const query = new URLSearchParams(window.location.search);
  const seconds = (name, fallback) => {
    const v = parseFloat(query.get(name));
    return Number.isFinite(v) && v >= 0 ? v : fallback;
  };

  // "name:score[:skinId[:leaderboard]],..." as the desktop's --friends reads it.
  function parseFriends(text) {
    const out = [];
    for (const entry of text.split(",")) {
      if (!entry.trim()) continue;
      const [name, score, skin, board] = entry.split(":");
      if (!name || !/^-?\d+$/.test(score || "")) {
        console.warn("SDK: ignoring the friends entry '" + entry + "'");
        continue;
      }
      out.push({name, score: Number(score), skinId: /^\d+$/.test(skin || "") ? skin : "0",
                leaderboard: board === "1" ? 1 : 0});
    }
    return out;
  }

  const settings = {
    adsAllowed: !query.has("no-ads"),
    videoPays: !query.has("video-no-reward"),
    videoReward: 10,
    banner: query.has("banner"),
    bannerHeight: seconds("banner", 50) || 50,
    canShowAdsDelay: seconds("can-show-ads-delay", 0.2),
    interstitialLoadDelay: seconds("interstitial-load-delay", 1.0),
    interstitialDuration: seconds("interstitial-duration", 2.0),
    videoDuration: seconds("video-duration", 2.0),
    alertDuration: seconds("alert-duration", 3.0),
    friends: query.has("friends") ? parseFriends(query.get("friends"))
                                  : [{name: "Ann", score: 5, skinId: "0", leaderboard: 0},
                                     {name: "Bob", score: 12, skinId: "33", leaderboard: 0},
                                     {name: "Cleo", score: 4, skinId: "1057", leaderboard: 1}],
  };

  // --- what the stand-in keeps --------------------------------------------
  const kStorage = "quillo.sdk";
  function loadData() {
    try {
      const data = JSON.parse(window.localStorage.getItem(kStorage) || "{}");
      return {best: data.best || {}, notifications: data.notifications || []};
    } catch (e) {
      return {best: {}, notifications: []};
    }
  }
  const data = loadData();
  let storageWarned = false;
  function saveData() {
    try {
      window.localStorage.setItem(kStorage, JSON.stringify(data));
    } catch (e) {
      if (!storageWarned) console.warn("SDK: cannot save the leaderboards (" + e.name + ")");
      storageWarned = true;
    }
  }

  // --- the envelopes --------------------------------------------------------
  function send(name, params) {
    const envelope = {calling_method_name: name};
    if (params !== undefined) envelope.calling_method_params = params;
    const text = JSON.stringify(envelope);
    if (typeof Module !== "undefined" && Module.ccall)
      Module.ccall("quillo_post_envelope", null, ["string"], [text]);
  }
  const after = (secs, action) => setTimeout(action, secs * 1000);
  const callbackOf = (p, fallback) =>
      p && typeof p.callback === "string" && p.callback ? p.callback : fallback;
  const leaderboardOf = (p) => (p && (p.leaderboard === 0 || p.leaderboard === 1) ? p.leaderboard : -1);

  // --- what a player sees -----------------------------------------------------
  const layer = document.createElement("div");
  layer.id = "sdk-layer";
  document.body.appendChild(layer);
  function element(className, parent) {
    const e = document.createElement("div");
    e.className = className;
    (parent || layer).appendChild(e);
    return e;
  }

  let ad = null;  // {kind, element, timer}
  let interstitialLoaded = false, interstitialLoading = false;
  const view = {ad: "none", banner: false, alerts: 0, leaderboard: -1, toasts: 0};

  function closeAd(finished) {
    if (!ad) return;
    const current = ad;
    ad = null;
    view.ad = "none";
    clearTimeout(current.timer);
    current.element.remove();
    if (current.kind === "interstitial") {
      send("didHideInterstitialCallback");
    } else {
      if (finished && settings.videoPays)
        send("unityAdsRewardCallback", {reward: settings.videoReward});
      send("unityAdsDidHideCallback");
    }
  }

  function showAd(kind, duration) {
    const box = element("sdk-ad sdk-" + kind);
    element("sdk-ad-title", box).textContent =
        kind === "video" ? "Rewarded video" : "Advertisement";
    const left = element("sdk-ad-left", box);
    const close = document.createElement("button");
    close.className = "sdk-close";
    close.textContent = "\u00d7";
    close.setAttribute("aria-label", "close");
    close.addEventListener("click", (e) => {
      e.stopPropagation();
      closeAd(false);
    });
    box.appendChild(close);
    const ends = performance.now() + duration * 1000;
    const tick = () => {
      if (!ad || ad.element !== box) return;
      left.textContent = Math.max(0, Math.ceil((ends - performance.now()) / 1000)) + " s";
      requestAnimationFrame(tick);
    };
    ad = {kind, element: box, timer: after(duration, () => closeAd(true))};
    view.ad = kind;
    tick();
  }

  let banner = null;
  function showBanner() {
    if (!banner) {
      banner = element("sdk-banner");
      banner.textContent = "Banner";
    }
    banner.style.height = settings.bannerHeight + "px";
    view.banner = true;
    send("bannerLoadCallback", {h: settings.bannerHeight});
    send("didShowBannerCallback");
  }

  const alerts = [];
  function showNextAlert() {
    if (!alerts.length || alerts[0].element) return;
    const a = alerts[0];
    a.element = element("sdk-alert");
    element("sdk-alert-title", a.element).textContent = a.title;
    element("sdk-alert-message", a.element).textContent = a.message;
    a.element.addEventListener("click", dismissAlert);
    a.timer = after(settings.alertDuration, dismissAlert);
  }
  function dismissAlert() {
    const a = alerts.shift();
    if (!a) return;
    clearTimeout(a.timer);
    if (a.element) a.element.remove();
    view.alerts = alerts.length;
    showNextAlert();
  }

  function toast(text) {
    console.info("SDK: notification " + text);
    const t = element("sdk-toast");
    t.textContent = text;
    view.toasts++;
    after(4, () => {
      t.remove();
      view.toasts--;
    });
  }

  function friendsOf(board) {
    return settings.friends.filter((f) => f.leaderboard === board).sort((a, b) => b.score - a.score);
  }

  function showLeaderboard(board) {
    const box = element("sdk-leaderboard");
    const boards = board === 2 ? [0, 1] : [board];
    for (const b of boards) {
      element("sdk-board-title", box).textContent = "Leaderboard " + (b + 1);
      const rows = friendsOf(b).map((f) => ({name: f.name, score: f.score}));
      if (data.best[b]) rows.push({name: "You", score: data.best[b].score});
      rows.sort((x, y) => y.score - x.score);
      for (const r of rows) element("sdk-board-row", box).textContent = r.name + "  " + r.score;
    }
    view.leaderboard = board;
    const close = () => {
      box.remove();
      view.leaderboard = -1;
    };
    box.addEventListener("click", close);
    after(4, close);
  }

  // Local notifications already scheduled in an earlier visit.
  const timers = new Map();
  function arm(n) {
    const delay = Math.max(0, n.fireTime * 1000 - Date.now());
    const timer = setTimeout(() => {
      const i = data.notifications.indexOf(n);
      if (i >= 0) data.notifications.splice(i, 1);
      saveData();
      toast(n.text);
    }, Math.min(delay, 0x7fffffff));
    timers.set(n, timer);
  }
  data.notifications.forEach(arm);

  function handle(name, p) {
    switch (name) {
      case "didInitReceiver":
      case "displayBanner":
        if (settings.banner) after(name === "didInitReceiver" ? 0.5 : 0, showBanner);
        break;
      case "hideBanner":
        if (!view.banner) break;
        view.banner = false;
        if (banner) banner.remove();
        banner = null;
        send("didHideBannerCallback");
        break;
      case "getBannerH":
        send(callbackOf(p, "getBannerHCallback"), {h: view.banner ? settings.bannerHeight : 0});
        break;
      case "displayAlertReceiver":
        console.info("SDK: alert \"" + (p && p.title) + "\": " + (p && p.message));
        if (alerts.length >= 8) break;
        alerts.push({title: String((p && p.title) || ""), message: String((p && p.message) || "")});
        view.alerts = alerts.length;
        showNextAlert();
        break;
      case "backButtonReceiver":
        console.info("SDK: back button on the title screen (a page stays open)");
        break;
      case "submitScoreReceiver": {
        const board = leaderboardOf(p);
        const score = p && /^-?\d+$/.test(String(p.score)) ? Number(p.score) : NaN;
        if (board < 0 || !Number.isFinite(score) || !p || !/^\d+$/.test(String(p.context))) {
          console.warn("SDK: ignoring a malformed submitScoreReceiver");
          break;
        }
        if (!data.best[board] || data.best[board].score < score) {
          data.best[board] = {score, context: String(p.context)};
          saveData();
        }
        break;
      }
      case "getMyScoreForLeaderboardReceiver": {
        const board = leaderboardOf(p);
        const best = board >= 0 ? data.best[board] : undefined;
        send("didGetMyScore", {status: !!best,
                               score: best ? Math.max(-2147483648, Math.min(2147483647, best.score)) : 0,
                               leaderboard: board});
        break;
      }
      case "getFriendsScoreAndNamesReceiver": {
        const board = leaderboardOf(p);
        const callback = callbackOf(p, "getFriendsScoreCallback");
        after(0.3, () => {
          const scores = board < 0 ? [] : friendsOf(board).map((f) => (
              {name: f.name, score: String(f.score), skinId: String(f.skinId)}));
          send(callback, {status: board >= 0, scores});
        });
        break;
      }
      case "openLeaderboardReceiver":
      case "openAllLeaderboardsReceiver": {
        const board = name === "openAllLeaderboardsReceiver" ? 2 : leaderboardOf(p);
        if (board >= 0) showLeaderboard(board);
        break;
      }
      case "loadInterstitial":
        if (interstitialLoading) break;
        interstitialLoading = true;
        after(settings.interstitialLoadDelay, () => {
          interstitialLoading = false;
          interstitialLoaded = true;
          send("interstitialLoadCallback");
        });
        break;
      case "displayInterstitial":
        if (!interstitialLoaded || ad) {
          console.info("SDK: displayInterstitial with no interstitial loaded");
          break;
        }
        interstitialLoaded = false;
        QuilloSdk.interstitialsShown++;
        showAd("interstitial", settings.interstitialDuration);
        break;
      case "canShowAds": {
        const callback = callbackOf(p, "canShowAdsCallback");
        after(settings.canShowAdsDelay, () => send(callback, {canShowAds: settings.adsAllowed}));
        break;
      }
      case "showIncentVideo":
        if (!settings.adsAllowed || ad) {
          send("unityAdsFetchFailedCallback");
          break;
        }
        showAd("video", settings.videoDuration);
        break;
      case "trackEvent":
        console.info("analytics " + JSON.stringify(Object.assign({}, p, {time: Math.floor(Date.now() / 1000)})));
        break;
      case "showAppButtons":
      case "hideAppButtons":
      case "updateButtonsPositions":
      case "openUrlReceiver":
      case "openAppUrlReceiver":
      case "shareReceiver":
      case "setScreenViewName":
      case "showReviewPopup":
      case "increaseReviewCounterAndShow":
      case "loginGameNetworkReceiver":
        console.info("SDK: " + name + (p === undefined ? "" : " " + JSON.stringify(p)));
        break;
      default:
        console.warn("SDK: unhandled message " + String(name).slice(0, 64));
    }
  }

  const methods = {
    checkInstalledApp: () => false,
    registerForPushNotifications: () => null,
    deregisterForPushNotifications: () => null,
    scheduleLocalNotification: (text, fireTime, tag, extra) => {
      const n = {text: String(text), fireTime: Number(fireTime) || 0, tag: String(tag), extra: String(extra)};
      data.notifications.push(n);
      saveData();
      arm(n);
      return null;
    },
    unscheduleLocalNotifications: (tag) => {
      data.notifications = data.notifications.filter((n) => {
        if (n.tag !== String(tag)) return true;
        clearTimeout(timers.get(n));
        timers.delete(n);
        return false;
      });
      saveData();
      return null;
    },
    addCrashMessage: (text) => {
      console.info("SDK: crash message " + text);
      return null;
    },
  };

  window.QuilloSdk = {
    settings,
    view,
    interstitialsShown: 0,
    onEnvelope(text) {
      let e;
      try {
        e = JSON.parse(text);
      } catch (err) {
        console.warn("SDK: ignoring a malformed envelope");
        return;
      }
      if (!e || typeof e.calling_method_name !== "string") {
        console.warn("SDK: ignoring an envelope without a name");
        return;
      }
      handle(e.calling_method_name, e.calling_method_params);
    },
    call(method, argsJson) {
      const f = methods[method];
      if (!f) return null;
      let args = [];
      try {
        args = JSON.parse(argsJson) || [];
      } catch (e) {
        return null;
      }
      return f.apply(null, args);
    },
    closeAd: () => closeAd(false),
  };
})();
