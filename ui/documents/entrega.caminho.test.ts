import { beforeEach, describe, expect, it, vi } from 'vitest';
import { novoDocumento } from './kit';

const host = vi.hoisted(() => ({ pasta: '', gravados: [] as string[] }));

vi.mock('../data/banco', () => ({
  nativo: {
    pastaDocumentos: async () => host.pasta,
    salvarBinario: async (caminho: string) => {
      host.gravados.push(caminho);
    },
  },
}));

const { salvarNaPasta } = await import('./entrega');

describe('salvarNaPasta', () => {
  beforeEach(() => {
    host.gravados = [];
  });

  it.each([
    ['/home/ana/Documentos/Quintabel/Recibos', '/home/ana/Documentos/Quintabel/Recibos/Recibo_000042_Ana.pdf'],
    ['/tmp/Recibos/', '/tmp/Recibos/Recibo_000042_Ana.pdf'],
    ['C:\\Users\\Ana\\Documents\\Quintabel\\Recibos', 'C:\\Users\\Ana\\Documents\\Quintabel\\Recibos\\Recibo_000042_Ana.pdf'],
  ])('joins %j with its own separator', async (pasta, caminho) => {
    host.pasta = pasta;
    const documento = { doc: await novoDocumento(), arquivo: 'Recibo_000042_Ana.pdf', pasta: 'Recibos' as const, resumo: '' };
    expect(await salvarNaPasta(documento)).toBe(caminho);
    expect(host.gravados).toEqual([caminho]);
  });
});
