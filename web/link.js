// A link is a network: "#data=BASE64URL&answers=go,go" holds the data file's bytes and, when
// given, the answers to run it with at once.

import {fromBase64Url, toBase64Url} from './base64url.js';

// What an address's fragment holds: { data, answers, unreadable }. `data` the bytes or null
// (no data in the address, or data that cannot be read: then `unreadable`), `answers` the list
// or null when the link holds none.
export function readFragment(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  if (!params.has('data'))
    return {data: null, answers: null, unreadable: false};
  const data = fromBase64Url(params.get('data'));
  if (data === null)
    return {data: null, answers: null, unreadable: true};
  const list = params.get('answers');
  return {data, answers: list === null ? null : list === '' ? [] : list.split(','), unreadable: false};
}

export const fragmentOf = (bytes) => '#data=' + toBase64Url(bytes);
