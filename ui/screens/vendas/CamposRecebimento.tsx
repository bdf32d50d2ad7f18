import { Campo } from '../comum/Campo';
import { CampoData } from '../comum/CampoData';
import { MEIOS_PAGAMENTO } from '../../sales/meiosPagamento';

interface Props {
  data: string;
  aoMudarData: (data: string) => void;
  meio: string;
  aoMudarMeio: (meio: string) => void;
  observacao: string;
  aoMudarObservacao: (observacao: string) => void;
}

/** Date, means and note of a receipt, shared by the receiving dialogs. */
export function CamposRecebimento({ data, aoMudarData, meio, aoMudarMeio, observacao, aoMudarObservacao }: Props) {
  // A means stored before the list changed is still offered, so the select
  // shows what will be recorded.
  const meios: readonly string[] =
    meio === '' || MEIOS_PAGAMENTO.some((m) => m === meio) ? MEIOS_PAGAMENTO : [...MEIOS_PAGAMENTO, meio];
  return (
    <div className="space-y-3">
      <div className="grid grid-cols-2 gap-3">
        <Campo rotulo="Data do recebimento">
          <CampoData required valor={data} aoMudar={aoMudarData} />
        </Campo>
        <Campo rotulo="Meio de pagamento">
          <select className="campo" value={meio} onChange={(evento) => aoMudarMeio(evento.target.value)}>
            <option value="">—</option>
            {meios.map((m) => (
              <option key={m} value={m}>
                {m}
              </option>
            ))}
          </select>
        </Campo>
      </div>
      <Campo rotulo="Observação (opcional)">
        <input
          type="text"
          className="campo"
          value={observacao}
          onChange={(evento) => aoMudarObservacao(evento.target.value)}
        />
      </Campo>
    </div>
  );
}
