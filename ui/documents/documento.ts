import type { jsPDF } from 'jspdf';
import type { Cliente } from '../data/tipos';

/** Sub-folders of the documents folder, one per kind of document. */
export type PastaDocumentos = 'Recibos' | 'Orcamentos' | 'Despesas' | 'Comprovantes' | 'Extratos' | 'Carnes';

/** A finished document with what its delivery needs. */
export interface Documento {
  doc: jsPDF;
  /** File name, with ".pdf". */
  arquivo: string;
  pasta: PastaDocumentos;
  /** The client it is for; absent on an expense sheet. */
  cliente?: Cliente;
  /** Message that goes with it on WhatsApp; empty on an expense sheet. */
  resumo: string;
}
