import { useRef, useState, type FormEvent } from 'react';
import { formatarMoeda } from '../../data/formatos';
import type { Parcela } from '../../data/tipos';
import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import { CampoMoeda } from '../comum/CampoMoeda';
import { Modal } from '../comum/Modal';
import { useInterface } from '../comum/servicos';
import { alterarParcela, valorAbaixoDoPago } from '../../sales/detalhesVenda';
import { EPSILON } from '../../sales/parcelas';

interface Props {
  parcela: Parcela;
  aoFechar: () => void;
  /** Called once the change is stored. */
  aoSalvar: () => void;
}

/** Changes one installment's value or due date. */
export function DialogoParcela({ parcela, aoFechar, aoSalvar }: Props) {
  const { tentar } = useInterface();
  const [valor, setValor] = useState(parcela.valor);
  const [vencimento, setVencimento] = useState(parcela.data_vencimento);
  const [salvando, setSalvando] = useState(false);
  const gravando = useRef(false);
  const abaixo = valorAbaixoDoPago(valor, parcela.pago);

  const salvar = async (evento: FormEvent) => {
    evento.preventDefault();
    // The hint under the value already says why nothing happens.
    if (abaixo || gravando.current) return;
    gravando.current = true;
    setSalvando(true);
    const salvou = await tentar(() => alterarParcela(parcela, valor, vencimento), 'Parcela atualizada.');
    gravando.current = false;
    setSalvando(false);
    if (salvou) aoSalvar();
  };

  return (
    <Modal titulo={`Parcela ${parcela.numero}`} largura={384} aoFechar={aoFechar}>
      <form className="flex flex-col gap-4" onSubmit={(evento) => void salvar(evento)}>
        <Campo
          rotulo="Valor"
          dica={
            parcela.pago > EPSILON ? (
              <span className={abaixo ? 'text-red-600' : undefined}>
                {`Já foram pagos ${formatarMoeda(parcela.pago)}; o valor não pode ser menor que isso.`}
              </span>
            ) : undefined
          }
        >
          <CampoMoeda valor={valor} aoMudar={setValor} autoFocus />
        </Campo>
        <Campo rotulo="Vencimento">
          <CampoData required valor={vencimento} aoMudar={setVencimento} />
        </Campo>
        <div className="flex justify-end gap-2">
          <button type="button" className="btn-secundario" onClick={aoFechar}>
            Cancelar
          </button>
          <button type="submit" className="btn-primario" disabled={salvando}>
            Salvar
          </button>
        </div>
      </form>
    </Modal>
  );
}
