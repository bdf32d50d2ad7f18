import { crc32, deflateSync } from 'node:zlib';

function bloco(tipo: string, dados: Buffer): Buffer {
  const tamanho = Buffer.alloc(4);
  tamanho.writeUInt32BE(dados.length);
  const corpo = Buffer.concat([Buffer.from(tipo, 'latin1'), dados]);
  const soma = Buffer.alloc(4);
  soma.writeUInt32BE(crc32(corpo));
  return Buffer.concat([tamanho, corpo, soma]);
}

/**
 * A logo as the company profile stores it: an RGB PNG data URL. The picture is a blue disc with
 * a white ring on a light square, enough to tell on a rendered page whether it was stretched.
 */
export function logoDeTeste(lado = 64): string {
  const linhas: number[] = [];
  const centro = (lado - 1) / 2;
  for (let y = 0; y < lado; y++) {
    linhas.push(0);
    for (let x = 0; x < lado; x++) {
      const raio = Math.hypot(x - centro, y - centro) / (lado / 2);
      const cor = raio > 0.95 ? [241, 245, 249] : raio > 0.6 && raio < 0.72 ? [255, 255, 255] : [29, 78, 196];
      linhas.push(...cor);
    }
  }
  const cabecalho = Buffer.alloc(13);
  cabecalho.writeUInt32BE(lado, 0);
  cabecalho.writeUInt32BE(lado, 4);
  cabecalho.writeUInt8(8, 8);
  cabecalho.writeUInt8(2, 9);
  const png = Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    bloco('IHDR', cabecalho),
    bloco('IDAT', deflateSync(Buffer.from(linhas))),
    bloco('IEND', Buffer.alloc(0)),
  ]);
  return `data:image/png;base64,${png.toString('base64')}`;
}
