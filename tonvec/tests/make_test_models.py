"""Writes the small ONNX models that the inference tests load.

Usage: make_test_models.py <output folder>
Run with Debian's interpreter (/usr/bin/python3), which sees python3-onnx and python3-numpy.
"""
import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

OPSET = [helper.make_opsetid("", 13)]


def save(folder, name, nodes, inputs, outputs, initializers=(), metadata=None, weights_file=None):
    graph = helper.make_graph(nodes, name, inputs, outputs, initializer=list(initializers))
    model = helper.make_model(graph, opset_imports=OPSET, producer_name="tonvec-tests")
    model.ir_version = 8
    if metadata:
        helper.set_model_props(model, metadata)
    onnx.checker.check_model(model)
    if weights_file:
        onnx.save(model, os.path.join(folder, name + ".onnx"), save_as_external_data=True,
                  all_tensors_to_one_file=True, location=weights_file, size_threshold=0)
    else:
        onnx.save(model, os.path.join(folder, name + ".onnx"))


def float_info(name, shape, element_type=TensorProto.FLOAT):
    return helper.make_tensor_value_info(name, element_type, shape)


def main(folder):
    os.makedirs(folder, exist_ok=True)

    # The embedding model's real interface: a 96 x 64 log-mel example in, 128 floats out.
    # Output j is the sum of the flattened inputs i with i % 128 == j.
    weights = np.zeros((96 * 64, 128), dtype=np.float32)
    weights[np.arange(96 * 64), np.arange(96 * 64) % 128] = 1.0
    save(folder, "embedding",
         [helper.make_node("Flatten", ["input"], ["flat"], axis=1),
          helper.make_node("MatMul", ["flat", "weights"], ["embedding"])],
         [float_info("input", [1, 1, 96, 64])], [float_info("embedding", [1, 128])],
         [numpy_helper.from_array(weights, "weights")])

    save(folder, "two_outputs",
         [helper.make_node("Add", ["x", "x"], ["doubled"]), helper.make_node("Neg", ["x"], ["negated"])],
         [float_info("x", [2, 3])], [float_info("doubled", [2, 3]), float_info("negated", [2, 3])])

    save(folder, "metadata", [helper.make_node("Identity", ["x"], ["y"])],
         [float_info("x", [2])], [float_info("y", [2])], metadata={"a": "1", "b": "2"})

    save(folder, "dynamic", [helper.make_node("Mul", ["x", "x"], ["y"])],
         [float_info("x", ["batch", 4])], [float_info("y", ["batch", 4])])

    save(folder, "float16", [helper.make_node("Add", ["x", "x"], ["y"])],
         [float_info("x", [4], TensorProto.FLOAT16)], [float_info("y", [4], TensorProto.FLOAT16)])

    save(folder, "int_output", [helper.make_node("Cast", ["x"], ["y"], to=TensorProto.INT64)],
         [float_info("x", [3])], [float_info("y", [3], TensorProto.INT64)])

    # Its weights in a file beside it: y = x * [11, 11, 11].
    save(folder, "external_weights", [helper.make_node("Mul", ["x", "w"], ["y"])],
         [float_info("x", [3])], [float_info("y", [3])],
         [numpy_helper.from_array(np.full(3, 11.0, dtype=np.float32), "w")], weights_file="external_weights.bin")

    save(folder, "sequence_output", [helper.make_node("SequenceConstruct", ["x"], ["y"])],
         [float_info("x", [2])], [helper.make_tensor_sequence_value_info("y", TensorProto.FLOAT, [2])])


if __name__ == "__main__":
    main(sys.argv[1])
