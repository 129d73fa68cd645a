#pragma once

class QPainter;
class QRectF;
class ReportTable;

// The pie "Gráfico de Produtos Mais Vendidos": one slice per row (Descricao, sized by
// TotalQuantidade, largest first), each marked with its share of the whole; past 500 rows the
// rest share one last slice. Painted with Qt Charts into `alvo` (painter coordinates), the same
// on screen, paper and PDF.
void pintarGraficoAbc(QPainter& painter, const QRectF& alvo, const ReportTable& linhas);
