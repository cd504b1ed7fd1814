// Loaded first by a page under test (tests/support/browser_probe.cpp): it records every
// element whose resource failed to load, then scrolls the page to its end as a reader
// does, waits for the images, the background images and the web fonts, and writes what
// it found into attributes of the document element, which the dumped DOM carries out.
(function () {
  var failed = [], refused = [], fromDisk = location.protocol === 'file:';
  var lazyNames = ['data-src', 'data-srcset', 'data-original', 'data-lazy-src', 'data-bg'];

  function address(t) {
    return t.currentSrc || t.src || (t.href && (t.href.baseVal || t.href)) || t.data || t.tagName;
  }
  // Loads a browser refuses from disk for any copy, however complete: module scripts, CORS
  // requests (a crossorigin attribute) and SVG symbols from another file.
  function refusedFromDisk(t) {
    var tag = t.tagName.toLowerCase();
    return fromDisk && ((tag === 'script' && t.type === 'module') || t.hasAttribute('crossorigin') || tag === 'use');
  }
  window.addEventListener('error', function (e) {
    var t = e.target;
    if (t && t !== window && t.tagName) (refusedFromDisk(t) ? refused : failed).push(address(t));
  }, true);

  function wait(ms) {
    return new Promise(function (done) { setTimeout(done, ms); });
  }
  function within(promise, ms) {
    return Promise.race([promise, wait(ms)]);
  }
  // Scroll events come with rendered frames, which a headless browser may hold back:
  // each step also tells scroll listeners (lazy loaders) at once.
  function scrollToEnd(y) {
    window.scrollTo(0, y);
    window.dispatchEvent(new Event('scroll'));
    return wait(60).then(function () {
      return y < document.documentElement.scrollHeight ? scrollToEnd(y + window.innerHeight / 2) : null;
    });
  }
  function settled(img) {
    return img.complete ? Promise.resolve() : new Promise(function (done) {
      img.addEventListener('load', done);
      img.addEventListener('error', done);
    });
  }
  // Failed background images raise no error event: each one is loaded again to see.
  function backgroundsFailed() {
    var seen = {}, checks = [];
    document.querySelectorAll('*').forEach(function (el) {
      var style = getComputedStyle(el), text = style.backgroundImage + ' ' + style.listStyleImage, m;
      var pattern = /url\("([^"]*)"\)/g;
      while ((m = pattern.exec(text))) {
        var url = m[1];
        if (seen[url] || url.indexOf('data:') === 0) continue;
        seen[url] = true;
        checks.push(within(new Promise(function (done) {
          var img = new Image();
          img.onload = done;
          img.onerror = function () { failed.push(url); done(); };
          img.src = url;
        }), 2000));
      }
    });
    return Promise.all(checks);
  }
  function unshownImages() {
    var found = [];
    document.querySelectorAll('img').forEach(function (img) {
      var waiting = lazyNames.filter(function (name) { return img.hasAttribute(name); });
      if (img.naturalWidth === 0) found.push(address(img));
      else if (waiting.length && (img.currentSrc || img.src).indexOf('data:') === 0) found.push('placeholder:' + img.getAttribute(waiting[0]));
    });
    return found;
  }
  function family(name) {
    return name.replace(/^["']|["']$/g, '');
  }
  function missingFonts() {
    var loaded = {}, missing = [];
    document.fonts.forEach(function (face) {
      if (face.status === 'loaded') loaded[family(face.family)] = true;
      if (face.status === 'error') failed.push('font:' + face.family);
    });
    document.querySelectorAll('[data-probe-font]').forEach(function (el) {
      var name = el.getAttribute('data-probe-font');
      if (!loaded[name] && missing.indexOf(name) < 0) missing.push(name);
    });
    return missing;
  }
  // Elements marked data-probe-style="property: value" show whether a style sheet applied.
  function missingStyles() {
    var missing = [];
    document.querySelectorAll('[data-probe-style]').forEach(function (el) {
      var want = el.getAttribute('data-probe-style'), colon = want.indexOf(':');
      var property = want.slice(0, colon).trim(), value = want.slice(colon + 1).trim();
      if (getComputedStyle(el).getPropertyValue(property).trim() !== value) missing.push(want);
    });
    return missing;
  }
  // UTF-8 read as windows-1252 or Latin-1 ("GrÃ¶ÃŸe", "â€œ", "Î•"), or bytes no decoder took.
  function mojibake() {
    var text = document.title + '\n' + (document.body ? document.body.innerText : ''), found = [], m;
    var pattern = /[\u00c2\u00c3\u00ce\u00cf\u00e3][\u0080-\u00bf\u0152\u0153\u0160\u0161\u0178\u017d\u017e\u0192\u02c6\u02dc\u2013\u2014\u2018-\u201e\u2020-\u2022\u2026\u2030\u2039\u203a\u20ac\u2122]|\u00e2\u20ac|\ufffd/g;
    while ((m = pattern.exec(text)) && found.length < 5) {
      found.push(text.slice(Math.max(0, m.index - 12), m.index + 12).replace(/\s+/g, ' '));
    }
    return found;
  }

  window.addEventListener('load', function () {
    var d = document.documentElement, unshown;
    scrollToEnd(0)
      .then(function () { return within(Promise.all(Array.prototype.map.call(document.images, settled)), 3000); })
      .then(function () { unshown = unshownImages(); return backgroundsFailed(); })
      .then(function () { return within(document.fonts.ready, 3000); })
      .then(function () {
        d.setAttribute('data-probe-fonts-missing', missingFonts().join('\n'));
        d.setAttribute('data-probe-failed', failed.join(' '));
        d.setAttribute('data-probe-refused', refused.join(' '));
        d.setAttribute('data-probe-unshown', unshown.join('\n'));
        d.setAttribute('data-probe-styles-missing', missingStyles().join('\n'));
        d.setAttribute('data-probe-mojibake', mojibake().join('\n'));
        d.setAttribute('data-probe-loaded', 'yes');
      });
  });
})();
