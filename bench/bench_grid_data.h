#pragma once
// What the grid benchmarks share: the million-row data set (one seed, one set of
// distributions, so every benchmark sees the same rows), the heap in use, and the item model
// the peer views are filled with.
#include <malloc.h>

#include <QtCore/QDate>
#include <QtGui/QStandardItemModel>
#include <memory>
#include <random>
#include <vector>

#include "platform/rtl/Types.h"

namespace bench_grid {

constexpr int kRows = 1000000;
constexpr int kCols = 5;

struct TSourceRow {
  String Text;
  Integer Int;
  double Float;
  double Date;
  bool Bool;
};

inline const std::vector<TSourceRow>& Source() {
  static std::vector<TSourceRow> rows = [] {
    std::vector<TSourceRow> v(kRows);
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> len(4, 14), ch(0, 25), num(-1000000, 1000000);
    std::uniform_real_distribution<double> fl(-1e6, 1e6), day(30000, 50000);
    for (auto& r : v) {
      int n = len(rng);
      r.Text.resize(n);
      for (auto& c : r.Text) c = static_cast<char16_t>(u'a' + ch(rng));
      r.Int = num(rng);
      r.Float = fl(rng);
      r.Date = static_cast<int>(day(rng)) + (rng() % 86400) / 86400.0;
      r.Bool = rng() & 1;
    }
    return v;
  }();
  return rows;
}

inline std::size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

// An item model holding the first rows of the data set, each value in its own type.
inline std::unique_ptr<QStandardItemModel> FillModel(int rows) {
  const auto& src = Source();
  auto model = std::make_unique<QStandardItemModel>(rows, kCols);
  const QDate origin(1899, 12, 30);
  for (int r = 0; r < rows; ++r) {
    const TSourceRow& s = src[r];
    auto* t = new QStandardItem;
    t->setData(QString::fromUtf16(s.Text.data(), static_cast<qsizetype>(s.Text.size())), Qt::DisplayRole);
    model->setItem(r, 0, t);
    auto* i = new QStandardItem;
    i->setData(s.Int, Qt::DisplayRole);
    model->setItem(r, 1, i);
    auto* f = new QStandardItem;
    f->setData(s.Float, Qt::DisplayRole);
    model->setItem(r, 2, f);
    auto* d = new QStandardItem;
    const qint64 days = static_cast<qint64>(s.Date);
    d->setData(QDateTime(origin.addDays(days),
                         QTime::fromMSecsSinceStartOfDay(static_cast<int>((s.Date - days) * 86400000.0)), Qt::UTC),
               Qt::DisplayRole);
    model->setItem(r, 3, d);
    auto* b = new QStandardItem;
    b->setData(s.Bool, Qt::DisplayRole);
    model->setItem(r, 4, b);
  }
  return model;
}

}  // namespace bench_grid
