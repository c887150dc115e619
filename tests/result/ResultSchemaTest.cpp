// docs/result.schema.json against the table of fields that writes and reads a result, both
// ways: a field that the program writes and the schema lacks fails the schema's users, and a
// property of the schema that the program does not know is documentation of nothing.
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "result/ResultJson.h"

namespace {

using json = nlohmann::json;

// What a schema allows of one value, with its references, oneOf and anyOf followed.
struct Allowed {
    std::set<std::string> types;  // none: any
    // The pointers lead into the parsed schema, which must outlive this and stay unchanged while
    // they are in use.
    std::map<std::string, const json*> properties;
    std::set<std::string> required;
    std::vector<const json*> items;
};

std::string typeOf(const json& value) {
    if (value.is_number_integer()) return "integer";
    if (value.is_number()) return "number";
    return value.type_name();  // "null", "boolean", "string", "object", "array"
}

// Adds to allowed and clears nothing, so the result is the union over all branches: a key required
// in one branch of a oneOf counts as required. Properties and items are only noted, not entered,
// so a schema that refers to itself through them does not recurse here.
void gather(const json& schema, const json& node, Allowed& allowed) {
    if (node.contains("$ref")) {
        // Drops the leading '#': "#/a/b" becomes the JSON pointer "/a/b", looked up from the root
        // of the schema. A pointer that leads nowhere makes at throw.
        const std::string ref = node["$ref"];
        gather(schema, schema.at(json::json_pointer(ref.substr(1))), allowed);
    }
    if (node.contains("type")) {
        const json& type = node["type"];
        if (type.is_string()) allowed.types.insert(type.get<std::string>());
        // A lone string iterates as one element, itself; the set absorbs the second insert.
        for (const json& each : type)
            if (each.is_string()) allowed.types.insert(each.get<std::string>());
    }
    if (node.contains("const")) allowed.types.insert(typeOf(node["const"]));
    if (node.contains("enum"))
        for (const json& value : node["enum"]) allowed.types.insert(typeOf(value));
    for (const char* choice : {"oneOf", "anyOf"})
        if (node.contains(choice))
            for (const json& branch : node[choice]) gather(schema, branch, allowed);
    if (node.contains("properties"))
        for (const auto& [key, property] : node["properties"].items())
            allowed.properties[key] = &property;
    if (node.contains("required"))
        for (const json& key : node["required"]) allowed.required.insert(key.get<std::string>());
    if (node.contains("items")) allowed.items.push_back(&node["items"]);
}

std::string typeName(JsonType type) {
    switch (type) {
        case JsonType::boolean:
            return "boolean";
        case JsonType::integer:
            return "integer";
        case JsonType::number:
            return "number";
        case JsonType::string:
            return "string";
        case JsonType::object:
            return "object";
        case JsonType::array:
            return "array";
    }
    return {};
}

// An integer satisfies "number", but a number does not satisfy "integer".
bool allows(const Allowed& allowed, const std::string& type) {
    return allowed.types.empty() || allowed.types.count(type) > 0 ||
           (type == "integer" && allowed.types.count("number") > 0);
}

// Follows the program's shape and looks up the schema node for each step, so the depth of the
// shape bounds the recursion. The expectations do not stop the test: one run lists the mismatches,
// each with its path.
void expectAllowed(const JsonShape& shape, const json& schema, const json& node,
                   const std::string& path) {
    Allowed allowed;
    gather(schema, node, allowed);
    EXPECT_TRUE(allows(allowed, typeName(shape.type)))
        << path << ": the program writes " << typeName(shape.type)
        << ", the schema does not allow it";
    EXPECT_TRUE(!shape.nullable || allows(allowed, "null"))
        << path << ": the program writes null, the schema does not allow it";
    for (const JsonShapeField& field : shape.fields) {
        const std::string at = path + "." + field.key;
        const auto property = allowed.properties.find(field.key);
        if (property == allowed.properties.end()) {
            ADD_FAILURE() << at << ": the program writes it, the schema does not have it";
            continue;
        }
        // Fails only for a field that is sometimes left out yet required; one that is always
        // written may be optional in the schema.
        EXPECT_TRUE(field.always || allowed.required.count(field.key) == 0)
            << at << ": the schema requires it, the program writes it only where it applies";
        expectAllowed(field.shape, schema, *property->second, at);
    }
    for (const auto& [key, property] : allowed.properties) {
        bool known = false;
        for (const JsonShapeField& field : shape.fields) known = known || field.key == key;
        EXPECT_TRUE(known) << path << "." << key << ": in the schema, unknown to the program";
    }
    // Each item shape has to fit every items schema gathered, also when they come from different
    // branches.
    for (const JsonShape& item : shape.items)
        for (const json* items : allowed.items) expectAllowed(item, schema, *items, path + "[]");
}

TEST(ResultSchema, DescribesEveryFieldOfTheProgramAndNoOther) {
    std::ifstream in(QUORVEL_RESULT_SCHEMA);
    // Stops here with the path if the file does not open, before parse would throw on the
    // unreadable stream.
    ASSERT_TRUE(in) << QUORVEL_RESULT_SCHEMA;
    const json schema = json::parse(in);
    // The schema goes in twice: as the root that references start from, and as the first node to
    // compare.
    expectAllowed(resultJsonShape(), schema, schema, "result");
}

}  // namespace
