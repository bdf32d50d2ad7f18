const LADO_MAXIMO = 400;

// A side rounded down to 0 px would make an empty canvas, whose data URL is
// "data:," and no PNG at all.
const lado = (medida: number) => Math.max(1, Math.round(medida));

/** Size of the stored logo: the longer side at most 400 px, never enlarged. */
export function medidaLogo(largura: number, altura: number): { largura: number; altura: number } {
  const escala = Math.min(1, LADO_MAXIMO / Math.max(largura, altura));
  return { largura: lado(largura * escala), altura: lado(altura * escala) };
}

/** The picked image as a PNG data URL, small enough to live in the company row and in every document. */
export async function prepararLogo(arquivo: Blob): Promise<string> {
  let imagem: ImageBitmap;
  try {
    imagem = await createImageBitmap(arquivo);
  } catch {
    throw new Error('Não foi possível ler a imagem.');
  }
  const medida = medidaLogo(imagem.width, imagem.height);
  const tela = document.createElement('canvas');
  tela.width = medida.largura;
  tela.height = medida.altura;
  const contexto = tela.getContext('2d');
  if (!contexto) throw new Error('Não foi possível preparar a imagem.');
  contexto.drawImage(imagem, 0, 0, medida.largura, medida.altura);
  imagem.close();
  return tela.toDataURL('image/png');
}
