import { Component, type ContextType, type ReactNode } from 'react';
import { relatarNaoTratado } from '../screens/comum/relatarNaoTratado';
import { ContextoAvisos } from '../screens/comum/servicos';

interface Props {
  /** A new value gives the failed content another chance (the frame passes its navigation count). */
  reinicio?: number;
  children: ReactNode;
}

// React unmounts the whole page when a component throws while drawing, notices
// included, which would leave a blank window. Here the failed part alone goes
// away and the failure is reported like any other that no screen handled.
export class LimiteErro extends Component<Props, { falhou: boolean }> {
  static override contextType = ContextoAvisos;
  declare context: ContextType<typeof ContextoAvisos>;
  override state = { falhou: false };

  static getDerivedStateFromError() {
    return { falhou: true };
  }

  override componentDidCatch(erro: unknown) {
    if (this.context) relatarNaoTratado(erro, this.context.avisar);
  }

  override componentDidUpdate(anteriores: Props) {
    if (this.state.falhou && anteriores.reinicio !== this.props.reinicio) this.setState({ falhou: false });
  }

  override render() {
    return this.state.falhou ? null : this.props.children;
  }
}
