// What the bindings of the data controls do together: the filter a search collects from its
// filter controls, which it hands to the result grid.
#include "app/dbControlBinding.h"

#include "platform/rtl/SysUtils.h"

TSearchFilter CollectSearchFilter(TComponent* Form, const String& ControlList, const String& ListedTable) {
  TSearchFilter filter;
  if (!Form) return filter;
  // The controls in list order, each with its binding (other components filter nothing).
  std::vector<std::pair<TComponent*, const TdbControlBinding*>> controls;
  size_t start = 0;
  while (start <= ControlList.size()) {
    size_t comma = ControlList.find(u',', start);
    if (comma == String::npos) comma = ControlList.size();
    const String name = Trim(StringView(ControlList).substr(start, comma - start));
    start = comma + 1;
    if (name.empty()) continue;
    TComponent* c = Form->FindComponent(name);
    if (const TdbControlBinding* binding = c ? BindingOf(c) : nullptr) controls.emplace_back(c, binding);
  }
  // The fields first: a condition may empty its control (a filter edit whose text is no
  // number), and the joins are those of the controls as the user left them.
  for (const auto& [c, binding] : controls) {
    String field = binding->FilterField(c);
    if (!field.empty()) filter.Fields.push_back(std::move(field));
  }
  for (const auto& [c, binding] : controls) {
    String condition = binding->SearchCondition(c, ListedTable);
    if (!condition.empty()) filter.Conditions.push_back(std::move(condition));
  }
  return filter;
}
