// The fake web service over HTTPS, for the end-to-end tests of the real program:
//   node https-server.mjs CERT.pem KEY.pem
// prints {"url", "port"} on one line and runs until its standard input closes.
import { readFileSync } from "node:fs";
import { startFakeService } from "./server.mjs";

const [certFile, keyFile] = process.argv.slice(2);
if (!certFile || !keyFile) {
  console.error("usage: https-server.mjs CERT.pem KEY.pem");
  process.exit(2);
}
const service = await startFakeService({
  tls: { cert: readFileSync(certFile), key: readFileSync(keyFile) },
  lifetimeMs: 10 * 60_000,
});
console.log(JSON.stringify({ url: service.url, port: service.port }));
const stop = () => service.close().then(() => process.exit(0));
process.stdin.on("end", stop);
process.stdin.on("close", stop);
process.stdin.resume();
