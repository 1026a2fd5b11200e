#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <type_traits>
#include <utility>

namespace bd {

/// One callable type for every class's bindings of one shape (a field's getter, its setter, an
/// operation, an action's parameter). A lambda per class and field type would give each binding
/// a std::function wrapper of its own (its call, copy and destroy, a table of them and a type
/// name: about a thousand of them for the game's classes); this keeps what differs per class a
/// plain function, and the member pointer it reaches as bytes beside it.
template <typename Sig, std::size_t MemberSize>
class MemberBinding;

template <typename R, typename... Args, std::size_t MemberSize>
class MemberBinding<R(Args...), MemberSize> {
 public:
  using Thunk = R (*)(const unsigned char* member, Args... args);

  template <typename P>
  MemberBinding(Thunk thunk, P member) : thunk_(thunk) {
    static_assert(sizeof(P) == MemberSize && std::is_trivially_copyable_v<P>);
    std::memcpy(member_, &member, MemberSize);
  }

  R operator()(Args... args) const { return thunk_(member_, std::forward<Args>(args)...); }

  /// The member pointer a thunk was bound with.
  template <typename P>
  static P Member(const unsigned char* bytes) {
    P member;
    std::memcpy(&member, bytes, sizeof member);
    return member;
  }

 private:
  Thunk thunk_;
  unsigned char member_[MemberSize];
};

/// Makes an object of a class through a plain function, with data shared by every one it makes
/// (one callable type for every class, as above).
template <typename Base>
struct SharedMaker {
  std::unique_ptr<Base> (*make)(const void* shared);
  std::shared_ptr<const void> shared;
  std::unique_ptr<Base> operator()() const { return make(shared.get()); }
};

}  // namespace bd
