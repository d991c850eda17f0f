// Sums the pentanomial counts of several runs of one SPRT (the last "SPRT"
// line of each log.txt the match harness wrote) and gives the test's LLR and
// the Elo from the pairs: runs of the same test side by side are one test
// with more games at once.
//   node tools/sprt_sum.mjs MATCH_DIR ELO0 ELO1 LOG...
import { readFileSync } from 'node:fs';
import { pathToFileURL } from 'node:url';
import { join, resolve } from 'node:path';

const [matchDir, elo0, elo1, ...logs] = process.argv.slice(2);
if (!matchDir || logs.length === 0) {
  console.error('usage: node tools/sprt_sum.mjs MATCH_DIR ELO0 ELO1 LOG...');
  process.exit(2);
}
const lib = await import(pathToFileURL(join(resolve(matchDir), 'lib.mjs')).href);
const sum = [0, 0, 0, 0, 0];
for (const log of logs) {
  const lines = readFileSync(log, 'utf8').split('\n').filter((l) => l.startsWith('SPRT ['));
  if (lines.length === 0) continue;
  const m = lines[lines.length - 1].match(/pentanomial \[(\d+) (\d+) (\d+) (\d+) (\d+)\]/);
  if (!m) continue;
  const counts = m.slice(1).map(Number);
  console.log(`${log}: [${counts.join(' ')}]`);
  counts.forEach((c, i) => (sum[i] += c));
}
const llr = lib.sprtLLR(sum, Number(elo0), Number(elo1));
const bounds = lib.sprtBounds(0.05, 0.05);
const pairs = sum.reduce((a, b) => a + b, 0);
const decision = lib.sprtDecision(llr, pairs, bounds);
const p = lib.pentaStats(sum);
console.log(`together: [${sum.join(' ')}], ${pairs} pairs, LLR ${llr.toFixed(2)} (${bounds.lower.toFixed(2)}, ${bounds.upper.toFixed(2)})` +
  `${decision ? ', ' + JSON.stringify(decision) : ''}; ${JSON.stringify(p)}`);
