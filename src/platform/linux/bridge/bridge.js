// The pages' one way to the native side, installed at document start before any page
// script runs. It puts a frozen object on window.__TAVRIN__; the native side knows
// which window each message comes from and checks it, so nothing here is trusted.
(() => {
  "use strict";
  const label = "__TAVRIN_WINDOW_LABEL__";
  const handlers = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tavrin;
  if (!handlers || window.__TAVRIN__) return;
  const post = handlers.postMessage.bind(handlers);
  const stringify = JSON.stringify;
  const parse = JSON.parse;
  const listeners = new Map(); // event name -> Map(id -> handler)
  let nextListenerId = 1;

  // Every call crosses as one JSON text, so functions or cycles never reach the native
  // side (they would leave the promise unsettled); the answer is an envelope.
  function invoke(cmd, args) {
    let message;
    try {
      message = stringify({ cmd: String(cmd), args: args === undefined ? {} : args });
    } catch (error) {
      return Promise.reject(String(error && error.message ? error.message : error));
    }
    return post(message).then((raw) => {
      const answer = parse(raw);
      if (answer.ok) return answer.value;
      throw answer.error;
    }, (error) => {
      throw String(error && error.message ? error.message : error);
    });
  }

  function listen(event, handler) {
    if (typeof handler !== "function") return Promise.reject("listen needs a handler");
    const id = nextListenerId++;
    let forEvent = listeners.get(event);
    if (!forEvent) listeners.set(event, (forEvent = new Map()));
    forEvent.set(id, handler);
    return Promise.resolve(id);
  }

  function unlisten(event, id) {
    const forEvent = listeners.get(event);
    if (forEvent) {
      forEvent.delete(id);
      if (forEvent.size === 0) listeners.delete(event);
    }
    return Promise.resolve();
  }

  // Called by the native side with {event, payload}.
  function receive(message) {
    const forEvent = listeners.get(message.event);
    if (!forEvent) return;
    for (const handler of Array.from(forEvent.values())) {
      try {
        handler({ event: message.event, payload: message.payload });
      } catch (error) {
        setTimeout(() => { throw error; }, 0);
      }
    }
  }

  // Every key press the page has been given; the native side holds a click until the page
  // has seen the keys typed before it.
  let keysSeen = 0;
  window.addEventListener("keydown", () => { keysSeen += 1; }, true);

  const bridge = Object.freeze({
    windowLabel: label,
    keysSeen: () => keysSeen,
    invoke,
    listen,
    unlisten,
    emit: (event, payload) => invoke("plugin:event|emit", { event, payload: payload === undefined ? null : payload }).then(() => undefined),
    emit_to: (target, event, payload) =>
      invoke("plugin:event|emit_to", { target, event, payload: payload === undefined ? null : payload }).then(() => undefined),
    log: (level, message) => invoke("plugin:log|log", { level, message: String(message) }).then(() => undefined),
  });
  Object.defineProperty(window, "__TAVRIN__", { value: bridge, writable: false, enumerable: false, configurable: false });
  Object.defineProperty(window, "__TAVRIN_RECEIVE__", { value: receive, writable: false, enumerable: false, configurable: false });
  // Page scripts cannot change what every object inherits.
  Object.freeze(Object.prototype);
})();
