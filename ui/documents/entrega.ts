import { nativo } from '../data/banco';
import { juntarCaminho } from '../data/caminho';
import { telefoneWhatsApp } from '../data/formatos';
import { abrirArquivo, abrirEndereco, mostrarNaPasta, salvarArquivo } from '../data/ponte';
import type { Cliente } from '../data/tipos';
import type { Documento } from './documento';

/** The builders' results are accepted before they are ready, so a failed build fails the delivery. */
type DocumentoPendente = Documento | Promise<Documento>;

const CLIQUE_PARA_CONVERSAR = 'https://wa.me/';

export function nomeDeArquivo(texto: string): string {
  return texto
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .replace(/[^A-Za-z0-9]+/g, '_')
    .slice(0, 40);
}

export function primeiroNome(nome: string): string {
  return nome.trim().split(/\s+/)[0];
}

function bytesDe(documento: Documento): Uint8Array {
  return new Uint8Array(documento.doc.output('arraybuffer'));
}

export async function salvarNaPasta(documento: Documento): Promise<string> {
  const pasta = await nativo.pastaDocumentos(documento.pasta);
  const caminho = juntarCaminho(pasta, documento.arquivo);
  await nativo.salvarBinario(caminho, bytesDe(documento));
  return caminho;
}

let ultimaEntrega: Promise<void> = Promise.resolve();

/**
 * Documents are built at once but handed to the shell one at a time, in the order asked: a print
 * clicked just before a send opens its file first, even when its document takes longer to build,
 * and a failed delivery does not hold up the next. The caller's promise gets no handler from
 * here, so a failure its caller leaves unhandled still reaches the catcher of unhandled errors.
 */
function naVez(documento: DocumentoPendente, entrega: (pronto: Documento) => Promise<void>): Promise<void> {
  const pronto = Promise.resolve(documento);
  // A build that fails while an earlier delivery runs is reported when its turn comes, not as unhandled.
  pronto.catch(() => undefined);
  const anterior = ultimaEntrega;
  let terminar!: () => void;
  ultimaEntrega = new Promise((resolver) => (terminar = resolver));
  return (async () => {
    await anterior;
    try {
      await entrega(await pronto);
    } finally {
      terminar();
    }
  })();
}

export function abrirDocumento(documento: DocumentoPendente): Promise<void> {
  return naVez(documento, async (pronto) => {
    await abrirArquivo(await salvarNaPasta(pronto));
  });
}

/** False when the user cancelled the dialog; nothing is written then. */
export async function salvarComo(documento: DocumentoPendente): Promise<boolean> {
  const pronto = await documento;
  const caminho = await salvarArquivo('Salvar PDF', pronto.arquivo, [{ nome: 'PDF', extensoes: ['pdf'] }]);
  if (caminho === null) return false;
  await nativo.salvarBinario(caminho, bytesDe(pronto));
  return true;
}

/** The click-to-chat address on the client's WhatsApp (or phone) with the text filled in; no number when they have none. */
export function enderecoWhatsApp(cliente: Cliente | undefined, texto: string): string {
  const numero = telefoneWhatsApp(cliente ? cliente.whatsapp || cliente.telefone : '');
  return `${CLIQUE_PARA_CONVERSAR}${numero}?text=${encodeURIComponent(texto)}`;
}

/**
 * Saves the document, shows it selected in its folder for the user to drag into the chat, and
 * opens WhatsApp on the client's number with the message filled in.
 */
export function enviarWhatsApp(documento: DocumentoPendente): Promise<void> {
  return naVez(documento, async (pronto) => {
    const caminho = await salvarNaPasta(pronto);
    await mostrarNaPasta([caminho]);
    await abrirEndereco(enderecoWhatsApp(pronto.cliente, pronto.resumo));
  });
}
