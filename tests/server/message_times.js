'use strict';

// Chat times to the microsecond. The app keeps and sends back times such as
// "2030-06-10T12:00:00.123456Z"; Date.parse stops at milliseconds, so two
// messages within one millisecond would look alike and a sync cursor could not
// tell them apart.

const ISO = /^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2})?)(?:[.,](\d+))?(Z|[+-]\d{2}(?::?\d{2})?)?$/i;

// Microseconds since the epoch as a BigInt, or null for a text that is no ISO-8601
// time. A time without zone counts as UTC.
function toMicros(text) {
  const match = typeof text === 'string' ? ISO.exec(text) : null;
  if (!match) {
    return null;
  }
  const [, dateTime, fraction = '', zone = 'Z'] = match;
  const digits = fraction.padEnd(6, '0').slice(0, 6);
  const ms = Date.parse(`${dateTime}.${digits.slice(0, 3)}${zone.toUpperCase()}`);
  return Number.isNaN(ms) ? null : BigInt(ms) * 1000n + BigInt(digits.slice(3));
}

function compareTimes(a, b) {
  const left = toMicros(a);
  const right = toMicros(b);
  return left < right ? -1 : left > right ? 1 : 0;
}

module.exports = { toMicros, compareTimes };
