import { useState } from 'react';
import { Pencil, Plus, ShoppingCart, Trash2, Upload, Users, Wallet } from 'lucide-react';
import { formatarMoeda, hoje } from '../../data/formatos';
import { Busca } from '../comum/Busca';
import { Cabecalho } from '../comum/Cabecalho';
import { ATALHOS, comAtalho } from '../comum/atalhos';
import type { PropsTela } from '../comum/rota';
import { relatarNaoTratado } from '../comum/relatarNaoTratado';
import { useInterface } from '../comum/servicos';
import { Vazio } from '../comum/Vazio';
import { BotaoExtrato } from './BotaoExtrato';
import { CabecalhosCliente, CelulasCliente } from './CelulasCliente';
import { BotaoCobrar } from '../vendas/BotaoCobrar';
import { DialogoReceberCliente } from '../vendas/DialogoReceberCliente';
import { EPSILON } from '../../sales/parcelas';
import { abrirLista } from '../../data/fontePaginada';
import { useJanelaPaginada } from '../comum/useJanelaDeLinhas';
import { useListaAtrasada } from '../comum/useListaAtrasada';
import {
  documentosDoCliente,
  excluirCliente,
  listarClientes,
  resumirClientes,
  type LinhaCliente,
} from '../../cadastros/clientes';
import { DialogoCliente } from '../comum/DialogoCliente';
import { DialogoImportarClientes } from './DialogoImportarClientes';
import { ColunaAcoes } from '../comum/ColunaAcoes';

/** The client register: who they are, what each owes, and the way to their sales and payments. */
export function PaginaClientes({ rota }: PropsTela) {
  const { navegar, confirmar, tentar, avisar } = useInterface();
  const [busca, setBusca] = useState('');
  const [soEmAberto, setSoEmAberto] = useState(false);
  const [editando, setEditando] = useState<LinhaCliente | 'novo' | undefined>(rota.novoCliente ? 'novo' : undefined);
  const [recebendo, setRecebendo] = useState<LinhaCliente>();
  const [importando, setImportando] = useState(false);
  const { lista, recarregar } = useListaAtrasada(() => {
    const dia = hoje();
    return abrirLista(
      resumirClientes(busca, dia, soEmAberto),
      (r) => r.mostrados,
      (faixa) => listarClientes(busca, dia, soEmAberto, faixa),
    );
  }, [busca, soEmAberto]);

  const excluir = async (linha: LinhaCliente) => {
    if ((await documentosDoCliente(linha.id)) > 0) {
      await confirmar({
        titulo: 'Não é possível excluir',
        texto: `${linha.nome} tem ${linha.vendas} venda(s) e ${linha.orcamentos} orçamento(s). Exclua-os antes de excluir o cliente.`,
        acao: 'Entendi',
      });
      return;
    }
    const sim = await confirmar({
      titulo: 'Excluir cliente',
      texto: `Excluir ${linha.nome}? Esta ação não pode ser desfeita.`,
      acao: 'Excluir',
      perigo: true,
    });
    if (!sim) return;
    await tentar(() => excluirCliente(linha.id), 'Cliente excluído.');
    await recarregar();
  };

  const resumo = lista?.resumo;
  const janela = useJanelaPaginada(lista?.fonte);

  return (
    <>
      <Cabecalho
        titulo="Clientes"
        subtitulo={resumo && `${resumo.quantidade} cadastrado(s) · ${formatarMoeda(resumo.devido)} a receber`}
        acoes={
          <>
            <button type="button" className="btn-secundario" onClick={() => setImportando(true)}>
              <Upload size={16} /> Importar clientes
            </button>
            <button
              type="button"
              className="btn-primario"
              title={comAtalho('Novo cliente', 'novoCliente')}
              aria-keyshortcuts={ATALHOS.novoCliente.aria}
              onClick={() => setEditando('novo')}
            >
              <Plus size={16} /> Novo cliente
            </button>
          </>
        }
      />
      <div className="space-y-4 px-8 py-6">
        <div className="flex flex-wrap items-center gap-4">
          <Busca
            valor={busca}
            aoMudar={setBusca}
            placeholder="Buscar por nome, documento, telefone, e-mail ou cidade…"
          />
          <label className="flex items-center gap-2 text-slate-600">
            <input type="checkbox" checked={soEmAberto} onChange={(evento) => setSoEmAberto(evento.target.checked)} />
            Só clientes com valores em aberto
          </label>
        </div>
        {resumo && (
          // A narrow window scrolls the table sideways rather than hiding the row buttons.
          <div className="cartao overflow-x-auto overflow-y-hidden">
            {resumo.quantidade === 0 ? (
              busca === '' ? (
                <Vazio icone={Users} texto="Nenhum cliente cadastrado ainda.">
                  <button type="button" className="btn-primario" onClick={() => setEditando('novo')}>
                    <Plus size={16} /> Cadastrar cliente
                  </button>
                </Vazio>
              ) : (
                <Vazio icone={Users} texto="Nenhum cliente encontrado." />
              )
            ) : (
              <table className="tabela">
                <thead>
                  <tr>
                    <CabecalhosCliente />
                    <th className="text-center">Vendas</th>
                    <th className="text-right">Em aberto</th>
                    <ColunaAcoes className="w-48" />
                  </tr>
                </thead>
                <tbody ref={janela.ref}>
                  {janela.antes}
                  {janela.visiveis.map((linha) => (
                    <LinhaDaTabela
                      key={linha.id}
                      linha={linha}
                      aoReceber={() => setRecebendo(linha)}
                      aoVerVendas={() => navegar({ pagina: 'vendas', clienteId: linha.id })}
                      aoEditar={() => setEditando(linha)}
                      aoExcluir={() => void excluir(linha).catch((erro: unknown) => relatarNaoTratado(erro, avisar))}
                    />
                  ))}
                  {janela.depois}
                </tbody>
              </table>
            )}
          </div>
        )}
      </div>
      {editando && (
        <DialogoCliente
          cliente={editando === 'novo' ? undefined : editando}
          aoFechar={() => setEditando(undefined)}
          aoSalvar={() => {
            setEditando(undefined);
            void recarregar();
          }}
        />
      )}
      {importando && (
        <DialogoImportarClientes
          aoFechar={() => setImportando(false)}
          aoImportar={() => {
            setImportando(false);
            void recarregar();
          }}
        />
      )}
      {recebendo && (
        <DialogoReceberCliente
          clienteId={recebendo.id}
          nome={recebendo.nome}
          aoFechar={() => setRecebendo(undefined)}
          aoSalvar={() => {
            setRecebendo(undefined);
            void recarregar();
          }}
        />
      )}
    </>
  );
}

interface PropsLinha {
  linha: LinhaCliente;
  aoReceber: () => void;
  aoVerVendas: () => void;
  aoEditar: () => void;
  aoExcluir: () => void;
}

function LinhaDaTabela({ linha, aoReceber, aoVerVendas, aoEditar, aoExcluir }: PropsLinha) {
  const deve = linha.devido > EPSILON;
  return (
    <tr className="group hover:bg-slate-50">
      <CelulasCliente cliente={linha} larguraEndereco="max-w-44" />
      <td className="text-center text-slate-600 tabular-nums">{linha.vendas}</td>
      <td className="text-right tabular-nums">
        {deve ? (
          <>
            <div className="font-medium text-slate-900">{formatarMoeda(linha.devido)}</div>
            {linha.vencido > EPSILON && (
              <div className="text-xs text-red-600">{formatarMoeda(linha.vencido)} vencido</div>
            )}
          </>
        ) : (
          <span className="text-slate-400">—</span>
        )}
      </td>
      <td>
        <div className="acoes-linha">
          {deve && (
            <button
              type="button"
              className="btn-secundario gap-1.5 px-2.5 py-1 text-xs"
              title="Registrar pagamento do cliente"
              onClick={aoReceber}
            >
              <Wallet size={14} /> Receber
            </button>
          )}
          {linha.vencido > EPSILON && <BotaoCobrar clienteId={linha.id} />}
          <BotaoExtrato clienteId={linha.id} />
          <button
            type="button"
            className="btn-icone"
            title="Vendas do cliente"
            aria-label="Vendas do cliente"
            onClick={aoVerVendas}
          >
            <ShoppingCart size={16} />
          </button>
          <button type="button" className="btn-icone" title="Editar" aria-label="Editar" onClick={aoEditar}>
            <Pencil size={16} />
          </button>
          <button
            type="button"
            className="btn-icone hover:text-red-600"
            title="Excluir"
            aria-label="Excluir"
            onClick={aoExcluir}
          >
            <Trash2 size={16} />
          </button>
        </div>
      </td>
    </tr>
  );
}
