// The native side as the page tests see it: commands with scripted replies, a call log,
// an in-memory credential store, events between windows, and HTTP performed from Node
// (as the native program performs it), limited to the fake service like the real scope.

export class FakeNative {
  constructor({ serviceUrl }) {
    this.serviceUrl = serviceUrl;
    this.keychain = null;
    this.calls = [];
    this.logs = [];
    this.opened = [];
    this.copied = [];
    this.startLinks = [];
    this.replies = new Map();
    this.pages = new Map(); // label -> page
    this.listeners = new Map(); // label -> Map(id -> event)
    this.requests = new Map();
    this.bodies = new Map();
    this.nextRid = 1;
    this.bodiesEnded = 0;
  }

  /** Makes `cmd` answer with a value, or with a function of (args, label). */
  reply(cmd, answer) {
    this.replies.set(cmd, typeof answer === "function" ? answer : () => answer);
  }

  /** Makes `cmd` reject with the given error string. */
  rejectWith(cmd, text) {
    this.replies.set(cmd, () => {
      throw new CommandError(text);
    });
  }

  callsOf(cmd) {
    return this.calls.filter((call) => call.cmd === cmd);
  }

  logLines(label) {
    return this.logs.filter((line) => !label || line.label === label).map((line) => line.message);
  }

  async install(context) {
    await context.exposeBinding("__tavrinNative", async ({ page }, message) => {
      try {
        return { ok: (await this.handle(page, message)) ?? null };
      } catch (error) {
        return { err: error instanceof CommandError ? error.message : String(error?.message ?? error) };
      }
    });
  }

  /** Delivers an event to one window, as the native side does through the bridge. */
  async deliver(label, event, payload) {
    const page = this.pages.get(label);
    if (!page || page.isClosed()) return;
    await page.evaluate(([name, value]) => window.__tavrinDeliver(name, value), [event, payload]);
  }

  async handle(page, message) {
    const { kind, label } = message;
    this.pages.set(label, page);
    switch (kind) {
      case "log":
        this.logs.push({ label, level: message.level, message: message.message });
        return null;
      case "listen":
        if (!this.listeners.has(label)) this.listeners.set(label, new Map());
        this.listeners.get(label).set(message.id, message.event);
        return message.id;
      case "unlisten":
        this.listeners.get(label)?.delete(message.id);
        return null;
      case "emit":
        for (const target of this.pages.keys()) await this.deliver(target, message.event, message.payload);
        return null;
      case "emit_to":
        await this.deliver(message.target, message.event, message.payload);
        return null;
      case "invoke":
        return this.invoke(label, message.cmd, message.args ?? {});
      default:
        throw new Error(`unknown bridge message ${kind}`);
    }
  }

  async invoke(label, cmd, args) {
    this.calls.push({ label, cmd, args, at: Date.now() });
    if (this.calls.length > 5_000) this.calls.shift();
    const scripted = this.replies.get(cmd);
    if (scripted) return scripted(args, label);
    if (cmd.startsWith("plugin:http|")) return this.http(cmd.slice("plugin:http|".length), args);
    switch (cmd) {
      case "session_token":
        return this.keychain;
      case "store_session_token":
        if (args.token !== null && (typeof args.token !== "string" || !/^[\x21-\x7e]{1,4096}$/.test(args.token)))
          throw new CommandError("Something went wrong. Try again. (E_RUNTIME)");
        this.keychain = args.token;
        return null;
      case "plugin:deep-link|get_current":
        return this.startLinks.length ? this.startLinks : null;
      case "plugin:opener|open_url":
        if (!/^https:\/\//.test(args.url)) throw new CommandError("url not allowed on the configured scope");
        this.opened.push(args.url);
        return null;
      case "plugin:clipboard-manager|write_text":
        this.copied.push(args.text);
        return null;
      case "plugin:window|is_maximized":
        return false;
      default:
        return null;
    }
  }

  async http(op, args) {
    switch (op) {
      case "fetch": {
        const { url, method, headers, body } = args.request;
        if (!url.startsWith(`${this.serviceUrl}/`))
          throw new CommandError(`url not allowed on the configured scope: ${url}`);
        const rid = this.nextRid++;
        this.requests.set(rid, {
          url,
          method,
          headers: Object.fromEntries(headers),
          body,
          controller: new AbortController(),
        });
        return rid;
      }
      case "fetch_send": {
        const request = this.requests.get(args.rid);
        if (!request) throw new CommandError("unknown request");
        try {
          const response = await fetch(request.url, {
            method: request.method,
            headers: request.headers,
            body: request.body ?? undefined,
            signal: request.controller.signal,
          });
          const bodyRid = this.nextRid++;
          this.bodies.set(bodyRid, { reader: response.body?.getReader() ?? null, controller: request.controller });
          return {
            status: response.status,
            statusText: response.statusText,
            url: response.url,
            headers: [...response.headers],
            bodyRid,
          };
        } catch (error) {
          throw new CommandError(`error sending request: ${error?.message ?? error}`);
        } finally {
          this.requests.delete(args.rid);
        }
      }
      case "fetch_read_body": {
        const body = this.bodies.get(args.rid);
        if (!body || !body.reader) return { chunk: "", done: true };
        try {
          const { value, done } = await body.reader.read();
          if (done) {
            this.bodies.delete(args.rid);
            this.bodiesEnded += 1;
          }
          return { chunk: value ? Buffer.from(value).toString("base64") : "", done };
        } catch (error) {
          this.bodies.delete(args.rid);
          this.bodiesEnded += 1;
          throw new CommandError(`error reading body: ${error?.message ?? error}`);
        }
      }
      case "fetch_cancel":
        this.requests.get(args.rid)?.controller.abort();
        this.requests.delete(args.rid);
        return null;
      case "fetch_cancel_body": {
        const body = this.bodies.get(args.rid);
        body?.controller.abort();
        this.bodies.delete(args.rid);
        return null;
      }
      default:
        throw new CommandError(`Command plugin:http|${op} not found`);
    }
  }
}

export class CommandError extends Error {}
