'use strict';
// Reference answers for the URL parser's differential test: one JSON string per input line, one
// JSON object per output line, in the same order, so the test can pair them without ids.
const readline = require('node:readline');
const { URL } = require('whatwg-url');

function parse(input) {
  try {
    return { href: new URL(input).href };
  } catch {
    return { failure: true };
  }
}

const lines = readline.createInterface({ input: process.stdin, crlfDelay: Infinity });
lines.on('line', (line) => {
  if (line === '') return;
  process.stdout.write(JSON.stringify(parse(JSON.parse(line))) + '\n');
});
