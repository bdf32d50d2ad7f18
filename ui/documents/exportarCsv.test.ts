import { describe, expect, it } from 'vitest';
import { bytesCsv, type CelulaCsv } from './exportarCsv';

const BOM = [0xef, 0xbb, 0xbf];

describe('bytesCsv', () => {
  it.each<[string, CelulaCsv[][], string]>([
    ['no rows: only the byte-order mark', [], ''],
    ['an empty text is still a quoted cell', [['', 'a']], '"";"a"'],
    ['a text of quotes only', [['"', '""']], '"""";""""""'],
    ['separators and line breaks stay inside the quotes', [['a;b', 'linha 1\r\nlinha 2']], '"a;b";"linha 1\r\nlinha 2"'],
    ['a numeric-looking text stays a text', [['17,00', '007']], '"17,00";"007"'],
    ['numbers: two decimals, comma, no groups', [[1234.5, -80.5, 0.125, 1e6]], '1234,50;-80,50;0,13;1000000,00'],
    ['rows joined by CRLF, none after the last', [['a'], [], ['b']], '"a"\r\n\r\n"b"'],
  ])('%s', (_caso, linhas, texto) => {
    expect([...bytesCsv(linhas)]).toEqual([...BOM, ...new TextEncoder().encode(texto)]);
  });

  it('encodes letters beyond Latin-1 as UTF-8', () => {
    expect([...bytesCsv([['Zé €']])]).toEqual([...BOM, 0x22, 0x5a, 0xc3, 0xa9, 0x20, 0xe2, 0x82, 0xac, 0x22]);
  });
});
