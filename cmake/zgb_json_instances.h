#pragma once
// The json types every area uses are compiled once, in cmake/zgb_json_instances.cpp, instead
// of in every unit that parses, prints or copies a value: the precompiled header declares them
// extern, so a unit only inlines what it needs and calls the rest. (json's own iterator is
// left out: its members do not all compile for the non-const type.)
#include <map>
#include <string>
#include <vector>
#include <nlohmann/json.hpp>

#define ZGB_JSON_INSTANCES(how)                                                                      \
  how class nlohmann::basic_json<>;                                                                  \
  how class nlohmann::detail::iter_impl<const nlohmann::json>;                                       \
  how class nlohmann::detail::serializer<nlohmann::json>;                                            \
  how class nlohmann::detail::lexer<nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>; \
  how class nlohmann::detail::lexer<nlohmann::json,                                                  \
                                    nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
  how class nlohmann::detail::parser<nlohmann::json, nlohmann::detail::iterator_input_adapter<const char*>>; \
  how class nlohmann::detail::parser<nlohmann::json,                                                 \
                                     nlohmann::detail::iterator_input_adapter<std::string::const_iterator>>; \
  how class nlohmann::detail::json_sax_dom_parser<nlohmann::json>;                                   \
  how class nlohmann::detail::json_sax_dom_callback_parser<nlohmann::json>;                          \
  how class std::vector<nlohmann::json>;                                                             \
  how class std::map<std::string, nlohmann::json, std::less<>>;

static_assert(std::is_same_v<nlohmann::json::object_t, std::map<std::string, nlohmann::json, std::less<>>>);
static_assert(std::is_same_v<nlohmann::json::array_t, std::vector<nlohmann::json>>);

ZGB_JSON_INSTANCES(extern template)
