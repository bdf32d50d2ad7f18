import { useEffect, useState } from 'react';
import { Copy, FileSearch, FolderOpen, RotateCcw, TriangleAlert } from 'lucide-react';
import { nativo, type ArquivoDeBackup } from '../../data/banco';
import { formatarDataHora, formatarTamanho } from '../../data/formatos';
import { mostrarNaPasta } from '../../data/ponte';
import {
  escolherBackup,
  nomeDoDanificado,
  procurarBackups,
  restaurarSobreDanificado,
  type BackupsAoAlcance,
} from '../../settings/bancoDanificado';
import { useInterface } from '../comum/servicos';
import { PainelMarca } from './PainelMarca';

interface Props {
  /** SQLite's words for the damage, for support. */
  motivo: string;
  /** The restore answered without restarting the program (the loopback server): decide the phase again. */
  aoRestaurar: () => void;
}

/** The start screen of a data file SQLite reports as damaged: the way back is a backup. */
export function TelaBancoDanificado({ motivo, aoRestaurar }: Props) {
  const { confirmar, tentar } = useInterface();
  const [achados, setAchados] = useState<BackupsAoAlcance>();
  const [restaurando, setRestaurando] = useState(false);

  useEffect(() => {
    void procurarBackups().then(setAchados);
  }, []);

  async function restaurar(origem: string, descricao: string) {
    const sim = await confirmar({
      titulo: 'Restaurar backup',
      texto: `Os dados voltarão a ser os do backup ${descricao}. O arquivo danificado fica guardado como ${nomeDoDanificado()} na pasta de dados do Quintabel. O Quintabel será reiniciado.`,
      acao: 'Restaurar e reiniciar',
      perigo: false,
    });
    if (!sim) return;
    setRestaurando(true);
    const feito = await tentar(() => restaurarSobreDanificado(origem));
    setRestaurando(false);
    if (feito) aoRestaurar();
  }

  async function escolherArquivo() {
    const origem = await escolherBackup();
    if (origem !== null) await restaurar(origem, origem);
  }

  const descrever = (b: ArquivoDeBackup) => `${b.nome}, de ${formatarDataHora(b.modificado)}`;

  return (
    <PainelMarca largura={640}>
      <div className="flex flex-col gap-4">
        <div>
          <TriangleAlert size={24} className="text-red-600" />
          <h1 className="mt-2 text-lg font-semibold text-slate-900">O arquivo de dados está danificado</h1>
          <p className="mt-1 text-slate-600">
            O Quintabel não consegue ler o arquivo onde guarda os dados da empresa: parte dele se estragou, o que
            costuma acontecer quando o computador desliga de repente ou o disco falha. Os dados voltam com um backup:
            escolha o mais recente. O arquivo danificado fica guardado na pasta de dados, para o suporte.
          </p>
        </div>

        {achados === undefined ? (
          <p className="text-slate-500">Procurando backups…</p>
        ) : (
          <div>
            <p className="text-slate-600">
              Pasta de backups: <span className="selecionavel font-medium break-all">{achados.pasta}</span>
            </p>
            {achados.falha !== undefined && (
              <p className="mt-2 rounded-md bg-red-50 px-3 py-2 text-red-700">
                Não foi possível ler a pasta de backups: {achados.falha}
              </p>
            )}
            {achados.falha === undefined && achados.backups.length === 0 && (
              <p className="mt-2 rounded-md bg-amber-50 px-3 py-2 text-amber-800">
                Nenhum backup foi encontrado nesta pasta. Se houver um backup em outro lugar (um pendrive, outra
                pasta), escolha o arquivo.
              </p>
            )}
            {achados.backups.length > 0 && (
              <ul aria-label="Backups encontrados" className="mt-2 divide-y divide-slate-200 rounded-md border border-slate-200">
                {achados.backups.map((b) => (
                  <li key={b.caminho} className="flex items-center gap-3 px-3 py-2">
                    <div className="min-w-0 flex-1">
                      <div className="truncate font-medium text-slate-800" title={b.nome}>
                        {b.nome}
                      </div>
                      <div className="text-xs text-slate-500 tabular-nums">
                        {formatarDataHora(b.modificado)} · {formatarTamanho(b.tamanho)}
                      </div>
                    </div>
                    <button
                      type="button"
                      className="btn-secundario"
                      aria-label={`Restaurar ${b.nome}`}
                      disabled={restaurando}
                      onClick={() => void restaurar(b.caminho, descrever(b))}
                    >
                      <RotateCcw size={16} /> Restaurar
                    </button>
                  </li>
                ))}
              </ul>
            )}
          </div>
        )}

        <div className="flex flex-wrap gap-2">
          <button
            type="button"
            className={achados?.backups.length === 0 ? 'btn-primario' : 'btn-secundario'}
            disabled={restaurando}
            onClick={() => void escolherArquivo()}
          >
            <FileSearch size={16} /> Escolher um arquivo de backup
          </button>
          <button
            type="button"
            className="btn-secundario"
            disabled={achados === undefined}
            onClick={() => {
              if (achados) void tentar(() => mostrarNaPasta(achados.backups[0]?.caminho ?? achados.pasta));
            }}
          >
            <FolderOpen size={16} /> Abrir a pasta de backups
          </button>
          <button
            type="button"
            className="btn-secundario"
            onClick={() =>
              void tentar(
                async () => navigator.clipboard.writeText(await nativo.arquivoLog()),
                'Caminho do arquivo de diagnóstico copiado.',
              )
            }
          >
            <Copy size={16} /> Copiar o caminho do diagnóstico
          </button>
        </div>
        <p className="selecionavel text-xs break-all text-slate-500">Detalhe técnico: {motivo}</p>
      </div>
    </PainelMarca>
  );
}
