"""Small scripts run in a page through the test control socket: find an element by its
accessible name or text, click it, look for a text."""

import json

FIND = """
const named = (el) => (el.getAttribute('aria-label') || el.textContent || '').trim();
const shown = (el) => el.getClientRects().length > 0;
const find = (selector, name, whole) => [...document.querySelectorAll(selector)]
  .find((el) => shown(el) && (whole ? named(el) === name : named(el).includes(name)));
"""


# A primary-button press as the mouse makes it (menus open on the press, buttons act on
# the click).
PRESS = """
const press = (el) => {
  const at = el.getBoundingClientRect();
  const where = {bubbles: true, cancelable: true, composed: true, button: 0, buttons: 1, pointerId: 1,
                 pointerType: 'mouse', isPrimary: true, clientX: at.left + at.width / 2, clientY: at.top + at.height / 2};
  el.dispatchEvent(new PointerEvent('pointerdown', where));
  el.dispatchEvent(new MouseEvent('mousedown', where));
  el.dispatchEvent(new PointerEvent('pointerup', {...where, buttons: 0}));
  el.dispatchEvent(new MouseEvent('mouseup', {...where, buttons: 0}));
  el.click();
};
"""


def clicked(selector, name, whole=True):
    """Presses the first shown element matching `selector` whose accessible name or text is
    `name` (or, with whole=False, contains it); true when found."""
    return FIND + PRESS + (f"const el = find({json.dumps(selector)}, {json.dumps(name)}, {json.dumps(whole)});"
                           " if (!el) return false; press(el); return true;")


def has_text(text):
    return f"return document.body.innerText.includes({json.dumps(text)});"


def has_element(selector):
    return f"return !!document.querySelector({json.dumps(selector)});"


# Every picture address the page puts into an <img>, kept in window.__shownImages (a picture
# that fails to load is taken out of the page again, so asking later would miss it).
WATCH_IMAGES = """
if (!window.__shownImages) {
  window.__shownImages = [];
  const note = (node) => {
    if (node.nodeType !== 1) return;
    if (node.tagName === 'IMG') window.__shownImages.push(node.src);
    node.querySelectorAll('img').forEach((img) => window.__shownImages.push(img.src));
  };
  new MutationObserver((changes) => {
    for (const change of changes) {
      if (change.type === 'attributes') note(change.target);
      change.addedNodes.forEach(note);
    }
  }).observe(document.body, {subtree: true, childList: true, attributes: true, attributeFilter: ['src']});
}
return true;
"""
