// Injected before the page's scripts in the page tests: the global bridge object, backed by
// the test's fake native side.
// The harness calls this one function; it is not a statement of its own.
// eslint-disable-next-line @typescript-eslint/no-unused-expressions
({ label, hosts }) => {
  if (hosts) window.__TAVRIN_TEST_HOSTS__ = hosts;
  const listeners = new Map();
  let nextId = 1;
  const send = async (message) => {
    const answer = await window.__tavrinNative({ ...message, label });
    if ("err" in answer) throw answer.err;
    return answer.ok;
  };
  Object.defineProperty(window, "__tavrinDeliver", {
    value: (event, payload) => {
      for (const entry of [...listeners.values()]) if (entry.event === event) entry.handler({ event, payload });
    },
  });
  window.__TAVRIN__ = Object.freeze({
    windowLabel: label,
    invoke: (cmd, args = {}) => send({ kind: "invoke", cmd, args: JSON.parse(JSON.stringify(args)) }),
    listen: async (event, handler) => {
      const id = nextId++;
      listeners.set(id, { event, handler });
      await send({ kind: "listen", event, id });
      return id;
    },
    unlisten: async (event, id) => {
      listeners.delete(id);
      await send({ kind: "unlisten", event, id });
    },
    emit: (event, payload) => send({ kind: "emit", event, payload }),
    emit_to: (target, event, payload) => send({ kind: "emit_to", target, event, payload }),
    log: (level, message) => send({ kind: "log", level, message }),
  });
  // The program freezes what every object inherits before the pages run; so do the tests.
  Object.freeze(Object.prototype);
};
