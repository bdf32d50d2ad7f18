import '@fontsource-variable/inter';
import './frame/estilo.css';
import { createRoot } from 'react-dom/client';
import { registrarLog } from './data/banco';
import { Raiz } from './frame/Raiz';

registrarLog('tela carregada');
createRoot(document.getElementById('raiz')!).render(<Raiz />);
