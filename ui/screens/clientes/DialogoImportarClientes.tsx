import { useMemo, useState } from 'react';
import { createPortal } from 'react-dom';
import { FileUp, TriangleAlert, Upload } from 'lucide-react';
import type { CampoImportado } from '../../cadastros/arquivoDeClientes';
import {
  abrirArquivoDeClientes,
  corresponderColunas,
  escolherArquivoDeClientes,
  importarClientes,
  preverImportacao,
  problemaDaCorrespondencia,
  ROTULOS_DOS_CAMPOS,
  type ArquivoAberto,
  type Correspondencia,
} from '../../cadastros/importarClientes';
import { registrarLog } from '../../data/banco';
import { textoDoErro } from '../../data/textoDoErro';
import { Modal } from '../comum/Modal';
import { CabecalhosCliente, CelulasCliente } from './CelulasCliente';
import { useInterface } from '../comum/servicos';

interface Props {
  aoFechar: () => void;
  /** Called after the clients were written. */
  aoImportar: () => void;
}

const CAMPOS = Object.keys(ROTULOS_DOS_CAMPOS) as CampoImportado[];
// A long list of rows left out is cut here; the count above it tells the whole.
const DEIXADOS_MOSTRADOS = 200;
const AMOSTRA = 3;

const plural = (n: number, um: string, varios: string) => `${n} ${n === 1 ? um : varios}`;

/** Brings clients in from a spreadsheet or a contacts file, after a preview of what goes in. */
export function DialogoImportarClientes({ aoFechar, aoImportar }: Props) {
  const { tentar } = useInterface();
  const [aberto, setAberto] = useState<ArquivoAberto>();
  const [correspondencia, setCorrespondencia] = useState<Correspondencia>([]);
  const [erro, setErro] = useState<string>();
  const [ocupado, setOcupado] = useState(false);

  const previa = useMemo(
    () => aberto && preverImportacao(aberto.arquivo, correspondencia, aberto.existentes),
    [aberto, correspondencia],
  );
  // While a file is read or the clients are written, the dialog stays.
  const fechar = () => {
    if (!ocupado) aoFechar();
  };
  const planilha = aberto?.arquivo.tipo === 'planilha' ? aberto.arquivo : undefined;
  const problema = planilha ? problemaDaCorrespondencia(correspondencia) : null;
  const quantos = previa?.incluidos.length ?? 0;

  const escolher = async () => {
    setOcupado(true);
    try {
      const caminho = await escolherArquivoDeClientes();
      if (caminho === null) return;
      const lido = await abrirArquivoDeClientes(caminho);
      setErro(undefined);
      setAberto(lido);
      setCorrespondencia(lido.arquivo.tipo === 'planilha' ? corresponderColunas(lido.arquivo.colunas) : []);
    } catch (falha) {
      const mensagem = textoDoErro(falha);
      registrarLog(`erro mostrado ao usuário: ${mensagem}`);
      setErro(mensagem);
      setAberto(undefined);
    } finally {
      setOcupado(false);
    }
  };

  // One column per field: giving a field to a column takes it from the column that had it.
  const mudarColuna = (coluna: number, campo: CampoImportado | null) =>
    setCorrespondencia((atual) => atual.map((c, i) => (i === coluna ? campo : c === campo ? null : c)));

  const importar = async () => {
    if (!previa) return;
    setOcupado(true);
    const feito = await tentar(
      () => importarClientes(previa.incluidos.map((i) => i.campos)),
      `${plural(quantos, 'cliente importado', 'clientes importados')}.`,
    );
    setOcupado(false);
    if (feito) aoImportar();
  };

  return createPortal(
    <Modal titulo="Importar clientes" aoFechar={fechar} largura={896} fechamentoBloqueado={ocupado}>
      <div className="space-y-5">
        <div className="flex flex-wrap items-center justify-between gap-3">
          {aberto ? (
            <div>
              <div className="font-medium text-slate-900">{aberto.nome}</div>
              <div className="text-xs text-slate-500">
                {planilha
                  ? `Planilha CSV · separador ${planilha.separador === '\t' ? 'tabulação' : `“${planilha.separador}”`} · ${planilha.codificacao}`
                  : `Contatos (vCard) · ${aberto.arquivo.codificacao}`}
              </div>
            </div>
          ) : (
            <p className="max-w-xl text-slate-600">
              Escolha uma planilha salva como CSV (no Excel: Salvar como → CSV) ou o arquivo de contatos (.vcf) exportado
              do celular ou do e-mail. Nada é gravado antes da sua confirmação.
            </p>
          )}
          <button type="button" className="btn-secundario" disabled={ocupado} onClick={() => void escolher()}>
            <FileUp size={16} /> {aberto ? 'Escolher outro arquivo…' : 'Escolher arquivo…'}
          </button>
        </div>

        {erro && <Alerta texto={erro} />}

        {planilha && (
          <section>
            <h3 className="titulo-secao mb-2">Colunas da planilha</h3>
            <div className="cartao max-h-64 overflow-y-auto">
              <table className="tabela">
                <thead>
                  <tr>
                    <th>Coluna</th>
                    <th>Exemplo</th>
                    <th className="w-56">Importar como</th>
                  </tr>
                </thead>
                <tbody>
                  {planilha.colunas.map((nome, coluna) => (
                    <tr key={coluna}>
                      <td className="font-medium text-slate-900">{nome || `Coluna ${coluna + 1}`}</td>
                      <td className="max-w-64 truncate text-slate-500">
                        {planilha.linhas.find((l) => (l.valores[coluna] ?? '').trim() !== '')?.valores[coluna] ?? '—'}
                      </td>
                      <td className="py-1.5">
                        <select
                          className="campo py-1.5"
                          aria-label={`Importar a coluna ${nome || coluna + 1} como`}
                          value={correspondencia[coluna] ?? ''}
                          onChange={(evento) => mudarColuna(coluna, (evento.target.value || null) as CampoImportado | null)}
                        >
                          <option value="">Não importar</option>
                          {CAMPOS.map((campo) => (
                            <option key={campo} value={campo}>
                              {ROTULOS_DOS_CAMPOS[campo]}
                            </option>
                          ))}
                        </select>
                      </td>
                    </tr>
                  ))}
                </tbody>
              </table>
            </div>
          </section>
        )}

        {problema && <Alerta texto={problema} />}

        {previa && !problema && (
          <>
            <div className="flex flex-wrap gap-3">
              <span className="rounded-full bg-emerald-50 px-3 py-1 font-medium text-emerald-700 ring-1 ring-emerald-200 ring-inset">
                {plural(quantos, 'cliente será importado', 'clientes serão importados')}
              </span>
              <span className="rounded-full bg-amber-50 px-3 py-1 font-medium text-amber-700 ring-1 ring-amber-200 ring-inset">
                {plural(previa.deixados.length, 'deixado de fora', 'deixados de fora')}
              </span>
            </div>
            {quantos > 0 && (
              <section>
                <h3 className="titulo-secao mb-2">
                  {quantos > AMOSTRA ? `Os primeiros ${AMOSTRA} a importar` : 'A importar'}
                </h3>
                <div className="cartao overflow-hidden">
                  <table className="tabela">
                    <thead>
                      <tr>
                        <CabecalhosCliente />
                      </tr>
                    </thead>
                    <tbody>
                      {previa.incluidos.slice(0, AMOSTRA).map(({ origem, campos }) => (
                        <tr key={origem}>
                          <CelulasCliente cliente={campos} larguraEndereco="max-w-72" />
                        </tr>
                      ))}
                    </tbody>
                  </table>
                </div>
              </section>
            )}
            {previa.deixados.length > 0 && (
              <section>
                <h3 className="titulo-secao mb-2">Deixados de fora</h3>
                <ul className="cartao max-h-48 divide-y divide-slate-100 overflow-y-auto">
                  {previa.deixados.slice(0, DEIXADOS_MOSTRADOS).map(({ origem, nome, motivo }) => (
                    <li key={origem} className="flex gap-3 px-4 py-2">
                      <span className="w-24 shrink-0 text-slate-500 tabular-nums">{origem}</span>
                      <span className="min-w-0 flex-1 truncate font-medium text-slate-900">{nome || '—'}</span>
                      <span className="text-amber-700">{motivo}</span>
                    </li>
                  ))}
                  {previa.deixados.length > DEIXADOS_MOSTRADOS && (
                    <li className="px-4 py-2 text-slate-500">
                      e mais {previa.deixados.length - DEIXADOS_MOSTRADOS} deixados de fora…
                    </li>
                  )}
                </ul>
              </section>
            )}
          </>
        )}

        <div className="flex justify-end gap-2 border-t border-slate-200 pt-4">
          <button type="button" className="btn-secundario" onClick={fechar} disabled={ocupado}>
            Cancelar
          </button>
          <button
            type="button"
            className="btn-primario"
            disabled={!previa || quantos === 0 || problema !== null || ocupado}
            onClick={() => void importar()}
          >
            <Upload size={16} /> Importar {plural(quantos, 'cliente', 'clientes')}
          </button>
        </div>
      </div>
    </Modal>,
    document.body,
  );
}

function Alerta({ texto }: { texto: string }) {
  return (
    <div role="alert" className="flex items-start gap-2 rounded-md bg-red-50 px-3 py-2 text-red-700 ring-1 ring-red-200 ring-inset">
      <TriangleAlert size={16} className="mt-0.5 shrink-0" />
      {texto}
    </div>
  );
}
