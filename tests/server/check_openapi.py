#!/usr/bin/env python3
"""Checks server/openapi.yaml against the routes the server really has.

Every route `dropshaft-server --routes` lists must be in the description
with its method, and every path and method there must be a route, so that
neither can drift from the other. The YAML is read by PyYAML, not by us.
Usage: check_openapi.py SERVER_PROGRAM OPENAPI_YAML
"""
import subprocess
import sys

import yaml

METHODS = {"get", "put", "post", "delete", "patch", "head", "options"}


def main():
    program, description = sys.argv[1], sys.argv[2]
    listed = subprocess.run([program, "--routes"], check=True, capture_output=True, text=True).stdout
    routes = set()
    for line in listed.splitlines():
        method, path = line.split(" ", 1)
        # A catch-all {name*} is written {name} in OpenAPI.
        routes.add((method.lower(), path.replace("*}", "}")))
    with open(description, encoding="utf-8") as f:
        document = yaml.safe_load(f)
    if not str(document.get("openapi", "")).startswith("3."):
        print(f"{description}: not an OpenAPI 3 document")
        return 1
    described = set()
    for path, item in document["paths"].items():
        for method in item:
            if method in METHODS:
                described.add((method, path))
                if "responses" not in item[method]:
                    print(f"{description}: {method.upper()} {path} has no responses")
                    return 1
    faults = [f"the route {m.upper()} {p} is not in {description}" for m, p in sorted(routes - described)]
    faults += [f"{description} describes {m.upper()} {p}, which the server does not have" for m, p in sorted(described - routes)]
    for fault in faults:
        print(fault)
    if not routes:
        print("the server listed no routes")
        return 1
    print(f"{len(routes)} routes, all described")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
