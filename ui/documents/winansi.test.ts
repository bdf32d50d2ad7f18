import { describe, expect, it } from 'vitest';
import { novoDocumento, escrever } from './kit';
import { paraWinAnsi } from './winansi';
import { lerPdf, textoDaPagina } from '../testes/leitorPdf';

describe('paraWinAnsi', () => {
  it.each([
    ['Açougue São João — “Ç” º · € … • ™ Œ ž', 'Açougue São João — “Ç” º · € … • ™ Œ ž'],
    ['R$\u00a010,00', 'R$\u00a010,00'],
    ['Łódź Kraków', '?ódz Kraków'],
    ['Ştefan Ăn Đorđe', 'Stefan An ?or?e'],
    ['Padaria 😀 ok', 'Padaria ? ok'],
    ['café feito com e\u0301', 'café feito com é'],
    ['linha um\nlinha dois\r\nfim', 'linha um\nlinha dois\r\nfim'],
    ['a\tb', 'a?b'],
    ['ﬁ 東京', '? ??'],
  ])('%j → %j', (entrada, saida) => {
    expect(paraWinAnsi(entrada)).toBe(saida);
  });

  it('leaves no UTF-16 string in the file: a line with a foreign letter reads back whole', async () => {
    const doc = await novoDocumento();
    escrever(doc, 'Serviço de pintura — Łukasz 😀 “ok”', 15, 20);
    expect(textoDaPagina(lerPdf(doc), 1)).toBe('Serviço de pintura — ?ukasz ? “ok”');
  });
});
