import { useEffect, useId, useState } from 'react';
import { ArrowLeft, Save } from 'lucide-react';
import { lerDespesa, lerItens } from '../../data/banco';
import { hoje } from '../../data/formatos';
import type { Item } from '../../data/tipos';
import { Cabecalho } from '../comum/Cabecalho';
import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import { relatarNaoTratado } from '../comum/relatarNaoTratado';
import type { PropsTela } from '../comum/rota';
import { useInterface } from '../comum/servicos';
import { salvarDespesa, sugestoesFornecedor, sugestoesItensDespesa } from '../../cadastros/despesas';
import { EditorItens } from '../comum/EditorItens';
import { BotaoSalvar } from '../comum/BotaoSalvar';

/** Records an expense, or edits the one of `rota.id`. */
export function FormularioDespesa({ rota }: PropsTela) {
  const { navegar, avisar, tentar } = useInterface();
  const id = rota.id;
  const [fornecedor, setFornecedor] = useState('');
  const [data, setData] = useState(hoje);
  const [itens, setItens] = useState<Item[]>([]);
  const [observacao, setObservacao] = useState('');
  const [fornecedores, setFornecedores] = useState<string[]>([]);
  const [sugestoes, setSugestoes] = useState<string[]>([]);
  const [salvando, setSalvando] = useState(false);
  const listaFornecedores = useId();

  useEffect(() => {
    const falhou = (erro: unknown) => relatarNaoTratado(erro, avisar);
    sugestoesFornecedor().then(setFornecedores, falhou);
    sugestoesItensDespesa().then(setSugestoes, falhou);
    if (id === undefined) return;
    Promise.all([lerDespesa(id), lerItens('itens_despesa', id)]).then(([despesa, lidos]) => {
      if (!despesa) return;
      setFornecedor(despesa.fornecedor);
      setData(despesa.data);
      setObservacao(despesa.observacao);
      setItens(lidos);
    }, falhou);
  }, [id, avisar]);

  const salvar = async () => {
    if (fornecedor.trim() === '') {
      avisar('Informe o fornecedor.', 'erro');
      return;
    }
    if (itens.length === 0) {
      avisar('Adicione pelo menos um item.', 'erro');
      return;
    }
    // The save buttons stay disabled until it ends, so a double click stores one record.
    setSalvando(true);
    const ok = await tentar(() => salvarDespesa({ fornecedor, data, observacao, itens }, id), 'Despesa salva.');
    setSalvando(false);
    if (ok) navegar({ pagina: 'despesas' });
  };

  return (
    <form
      onSubmit={(evento) => {
        evento.preventDefault();
        void salvar();
      }}
    >
      <Cabecalho
        titulo={id === undefined ? 'Nova despesa' : `Editar despesa nº ${id}`}
        acoes={
          <>
            <button type="button" className="btn-secundario" onClick={() => navegar({ pagina: 'despesas' })}>
              <ArrowLeft size={16} /> Voltar
            </button>
            <BotaoSalvar salvando={salvando}>
              <Save size={16} /> Salvar despesa
            </BotaoSalvar>
          </>
        }
      />
      <div className="space-y-6 px-8 py-6">
        <div className="cartao grid grid-cols-3 gap-4 p-5">
          <Campo rotulo="Fornecedor *" className="col-span-2">
            <input
              type="text"
              required
              autoFocus
              className="campo"
              list={listaFornecedores}
              value={fornecedor}
              onChange={(evento) => setFornecedor(evento.target.value)}
            />
            <datalist id={listaFornecedores}>
              {fornecedores.map((nome) => (
                <option key={nome} value={nome} />
              ))}
            </datalist>
          </Campo>
          <Campo rotulo="Data *">
            <CampoData required valor={data} aoMudar={setData} />
          </Campo>
        </div>
        <section className="space-y-2">
          <h2 className="titulo-secao">Itens</h2>
          <EditorItens itens={itens} aoMudar={setItens} sugestoes={sugestoes} />
        </section>
        <div className="cartao p-5">
          <Campo rotulo="Observação">
            <textarea
              rows={2}
              className="campo"
              value={observacao}
              onChange={(evento) => setObservacao(evento.target.value)}
            />
          </Campo>
        </div>
      </div>
    </form>
  );
}
