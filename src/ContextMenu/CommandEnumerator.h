/*
 * Declares an enumerator that keeps its own copy of the command list, so the caller's vector may
 * go away after Create. Each copy holds a reference to every command until the enumerator is
 * deleted.
 */
#pragma once
#include <windows.h>
#include <shobjidl.h>

#include <wrl/client.h>

#include <vector>

#include "ContextMenu/ComObject.h"

namespace dovrelle {

// Hands Explorer a fixed list of commands, one reference to each per Next.
class CommandEnumerator final : public ComObject<IEnumExplorerCommand> {
 public:
  using Commands = std::vector<Microsoft::WRL::ComPtr<IExplorerCommand>>;
  static HRESULT Create(const Commands& commands, IEnumExplorerCommand** result);

  STDMETHODIMP Next(ULONG count, IExplorerCommand** commands, ULONG* fetched) override;
  STDMETHODIMP Skip(ULONG count) override;
  STDMETHODIMP Reset() override;
  STDMETHODIMP Clone(IEnumExplorerCommand** copy) override;

 private:
  // CreateAs in the base class calls the private constructor.
  friend class ComObject<IEnumExplorerCommand>;
  CommandEnumerator(const Commands& commands, size_t next) : commands(commands), next(next) {}
  ~CommandEnumerator() override = default;

  const Commands commands;
  // Stays between 0 and commands.size(), so the subtraction in Skip cannot wrap.
  size_t next;
};

}  // namespace dovrelle
